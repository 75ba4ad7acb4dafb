#pragma once

#include <QByteArray>
#include <QString>

namespace dal {

// How the layer writes names and text into the SQL it runs: the one place that quotes.
namespace SqlQuoting {

// An SQL identifier: "name" with its double quotes doubled (UTF-8).
QByteArray name(const QByteArray& utf8);
QByteArray name(const QString& name);
// An SQL string literal: 'text' with its single quotes doubled (UTF-8).
QByteArray literal(const QByteArray& utf8);
QByteArray literal(const QString& text);

} // namespace SqlQuoting

} // namespace dal
