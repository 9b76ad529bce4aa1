// A set of the values of a small enumeration, as used for anchors and font styles.
#ifndef WIDGETS_SET_H
#define WIDGETS_SET_H

#include <initializer_list>

/// A set of enumerators whose values lie in 0..31, written as a brace list:
/// SetAnchors({akLeft, akTop}).
template <class Enum> class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<Enum> members)
    {
        for (Enum member : members) {
            bits_ |= bit(member);
        }
    }

    /// Whether the set holds the given value.
    constexpr bool Contains(Enum member) const { return (bits_ & bit(member)) != 0; }

private:
    static constexpr unsigned bit(Enum member) { return 1u << static_cast<unsigned>(member); }
    unsigned bits_ = 0;
};

#endif
