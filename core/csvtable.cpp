#include "core/csvtable.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QtMath>

namespace {

QString quoted(const QString &field)
{
    static const QString special = QStringLiteral(",\"\r\n");
    for (const QChar c : field) {
        if (special.contains(c))
            return QLatin1Char('"') + QString(field).replace(QLatin1Char('"'), QLatin1String("\"\""))
                   + QLatin1Char('"');
    }
    return field;
}

// A tab or a line break inside a field would move the cells after it.
QString flattened(QString field)
{
    for (QChar &c : field) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return field;
}

QString htmlRow(const QStringList &fields, const QString &cell)
{
    QString row = QStringLiteral("<tr>");
    for (const QString &field : fields)
        row += QStringLiteral("<%1>%2</%1>").arg(cell, field.toHtmlEscaped());
    return row + QStringLiteral("</tr>");
}

}

CsvTable::CsvTable(const QStringList &header)
    : head(header)
{
}

void CsvTable::addRow(const QStringList &fields)
{
    if (!fields.isEmpty() && !fields.first().trimmed().isEmpty())
        body.append(fields);
}

QByteArray CsvTable::toCsv() const
{
    QString text;
    for (const QStringList &fields : QList<QStringList>{head} + body) {
        QStringList cells;
        for (const QString &field : fields)
            cells << quoted(field);
        text += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

QString CsvTable::toTabSeparated() const
{
    QString text;
    for (const QStringList &fields : QList<QStringList>{head} + body) {
        QStringList cells;
        for (const QString &field : fields)
            cells << flattened(field);
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QString CsvTable::toHtml() const
{
    QString html = QStringLiteral("<table>") + htmlRow(head, QStringLiteral("th"));
    for (const QStringList &fields : body)
        html += htmlRow(fields, QStringLiteral("td"));
    return html + QStringLiteral("</table>");
}

bool CsvTable::save(const QString &path, QString *error) const
{
    QSaveFile file(path);
    const QByteArray data = toCsv();
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    if (error)
        *error = QCoreApplication::translate("CsvTable", "The levels could not be written to %1: %2.")
                     .arg(path, file.errorString());
    file.cancelWriting();
    return false;
}

QString CsvTable::number(double value, int decimals)
{
    return qIsFinite(value) ? QString::number(value, 'f', decimals) : QString();
}
