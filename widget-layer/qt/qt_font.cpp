#include "qt/qt_font.h"

#include "qt/qt_text.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>
#include <optional>

namespace widgets::qt {
namespace {

// Fixed pitch in the Windows sense: every narrow character has the same
// advance. QFontInfo::fixedPitch counts only fontconfig's "mono" spacing and
// so misses the "dual" spacing of Japanese fixed-pitch faces, whose wide
// characters take two cells.
bool isFixedPitch(const QFont &font)
{
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(QLatin1Char('m'));
    const auto sameAdvance = [&](QLatin1Char c) { return metrics.horizontalAdvance(c) == advance; };
    return std::ranges::all_of(std::initializer_list<QLatin1Char>{QLatin1Char('i'), QLatin1Char('W'),
                                                                  QLatin1Char('0'), QLatin1Char('.')},
                               sameAdvance);
}

bool hasRightPitch(const QFont &font, TFontPitch pitch)
{
    switch (pitch) {
    case fpFixed:
        return isFixedPitch(font);
    case fpDefault:
        break;
    }
    return true;
}

// A family named in Japanese script (such as "ＭＳ ゴシック") is a Japanese
// face, best replaced by another Japanese one.
bool namesJapaneseFace(const QString &family)
{
    return std::ranges::any_of(family, [](QChar c) {
        const QChar::Script script = c.script();
        return script == QChar::Script_Hiragana || script == QChar::Script_Katakana ||
               script == QChar::Script_Han;
    });
}

bool coversJapanese(const QString &family)
{
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
}

// Installed under that name, as the font database lists it: alone, or once
// for each of its foundries as "Name [Foundry]". Asked of the database rather
// than of a matched font, since matching a family that is missing has Qt look
// through fontconfig's fallbacks and load the first that fits, only to learn
// that it is another.
bool installed(const QString &family)
{
    const QString withFoundry = family + " [";
    return std::ranges::any_of(QFontDatabase::families(), [&](const QString &listed) {
        return listed.compare(family, Qt::CaseInsensitive) == 0 ||
               listed.startsWith(withFoundry, Qt::CaseInsensitive);
    });
}

// Keeps everything of request but the family.
QFont withFamily(const QFont &request, const QString &family)
{
    QFont font = request;
    font.setFamilies({family});
    return font;
}

QFont fixedPitchFallback(const QFont &request)
{
    const bool japanese = namesJapaneseFace(request.family());
    // What fontconfig substituted, when it is of the right kind; its script
    // first, which the database knows, so that a face of the wrong script is
    // never loaded to measure its pitch.
    const QFont substitute = withFamily(request, QFontInfo(request).family());
    if ((!japanese || coversJapanese(substitute.family())) && isFixedPitch(substitute)) {
        return substitute;
    }
    if (japanese) {
        for (const QString &family : QFontDatabase::families(QFontDatabase::Japanese)) {
            const QFont candidate = withFamily(request, family);
            if (isFixedPitch(candidate)) {
                return candidate;
            }
        }
    }
    return withFamily(request, QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

// A positive height is the cell height (ascent plus descent); Qt sizes by
// the character height, so scale by what the face makes of one.
int pixelSizeFor(const QFont &font, int height)
{
    if (height < 0) {
        return -height;
    }
    QFont probe = font;
    probe.setPixelSize(height);
    const int cell = QFontMetrics(probe).height();
    return cell > 0 ? std::max(1, height * height / cell) : height;
}

} // namespace

QFont resolveFont(const TFont &font)
{
    QFont request(toQString(font.Name()));
    if (font.Pitch() == fpFixed) {
        request.setStyleHint(QFont::Monospace);
    }
    if (font.Height() != 0) {
        request.setPixelSize(pixelSizeFor(request, font.Height()));
    }

    if (installed(request.family()) && hasRightPitch(request, font.Pitch())) {
        return request;
    }
    if (font.Pitch() == fpFixed) {
        return fixedPitchFallback(request);
    }
    return withFamily(request, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
}

QColor toQColor(TColor color)
{
    const QPalette palette = QApplication::palette();
    return palette.color(color == clWindowText ? QPalette::WindowText : QPalette::Button);
}

namespace {

void applyFont(QWidget &widget, const TFont &font)
{
    widget.setFont(resolveFont(font));
    const QColor color = toQColor(font.Color());
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget.setPalette(palette);
}

} // namespace

WidgetFont::WidgetFont(QWidget &widget) : widget_(widget)
{
    widget.installEventFilter(this);
}

void WidgetFont::set(const TFont &font)
{
    if (widget_.testAttribute(Qt::WA_WState_Polished)) {
        applyFont(widget_, font);
    } else {
        pending_ = &font;
    }
}

bool WidgetFont::eventFilter(QObject * /*watched*/, QEvent *event)
{
    // Qt marks the widget polished before it sends this.
    if (event->type() == QEvent::Polish) {
        widget_.removeEventFilter(this);
        if (pending_ != nullptr) {
            applyFont(widget_, *pending_);
        }
    }
    return false;
}

} // namespace widgets::qt
