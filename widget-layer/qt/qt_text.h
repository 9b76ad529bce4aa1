// Conversions between the layer's UTF-8 strings and Qt's.
#ifndef WIDGETS_QT_TEXT_H
#define WIDGETS_QT_TEXT_H

#include <QString>

#include <string>

namespace widgets::qt {

inline QString toQString(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string toStdString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return {utf8.constData(), static_cast<std::size_t>(utf8.size())};
}

} // namespace widgets::qt

#endif
