// Turning the layer's font requests and colours into Qt's, and applying them.
#ifndef WIDGETS_QT_FONT_H
#define WIDGETS_QT_FONT_H

#include "widgets/color.h"
#include "widgets/font.h"

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QObject>
#include <QWidget>

namespace widgets::qt {

/// The font that font asks for when the system has its family with the right
/// pitch; otherwise a face of the same kind at the same pixel height: for
/// fpFixed the fixed-pitch face fontconfig substitutes, else (for a family
/// named in Japanese) an installed fixed-pitch Japanese face, else the
/// system's fixed font; for other pitches the system's general font.
QFont resolveFont(const TFont &font);

/// The colour, looking system colours up in the application's palette.
QColor toQColor(TColor color);

/// A widget's font: the font that a request resolves to, and the request's
/// colour as the colour of its text. Until Qt first polishes the widget, as
/// it shows it, the last request is held rather than resolved: a design sets
/// a font's name, height and pitch one after another, and matching a face
/// for each is most of what a start would cost.
class WidgetFont final : public QObject {
public:
    explicit WidgetFont(QWidget &widget);

    /// Applies font, at once once the widget is polished; font must outlive
    /// the widget, as the control's or its form's own font does.
    void set(const TFont &font);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &widget_;
    const TFont *pending_ = nullptr;
};

} // namespace widgets::qt

#endif
