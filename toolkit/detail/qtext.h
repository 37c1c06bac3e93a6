// toolkit/detail/qtext.h: text between the program (UTF-8 std::string) and Qt (QString).
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace detail {
inline QString qtext(const std::string& text) { return QString::fromStdString(text); }
inline std::string stdtext(const QString& text) { return text.toStdString(); }
inline QStringList qtextlist(const std::vector<std::string>& lines)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) list << qtext(line);
    return list;
}
}  // namespace detail
