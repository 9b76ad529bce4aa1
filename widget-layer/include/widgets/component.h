// The roots of the class tree: objects, components that own other components,
// and the event type that controls fire.
#ifndef WIDGETS_COMPONENT_H
#define WIDGETS_COMPONENT_H

#include <functional>
#include <vector>

/// The root of every class of the layer; objects are neither copied nor moved,
/// since native windows and owners refer to them by address.
class TObject {
public:
    TObject() = default;
    TObject(const TObject &) = delete;
    TObject &operator=(const TObject &) = delete;
    virtual ~TObject() = default;
};

/// An event without parameters; Sender is the object that fires it.
using TNotifyEvent = std::function<void(TObject *Sender)>;

/// An object that may own other components and is owned by at most one. An
/// owner deletes what it owns when it is deleted, newest first; a component
/// deleted on its own leaves its owner's list.
class TComponent : public TObject {
public:
    /// Registers the new component with AOwner, which may be null.
    explicit TComponent(TComponent *AOwner);
    ~TComponent() override;

protected:
    /// Deletes every owned component now, newest first. A class whose own
    /// resources must outlive its components (a window and its child windows)
    /// calls it first in its destructor.
    void DestroyComponents();

private:
    TComponent *owner_;
    std::vector<TComponent *> components_;
};

#endif
