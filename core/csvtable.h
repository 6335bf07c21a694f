#ifndef CSVTABLE_H
#define CSVTABLE_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Rows of levels on their way to another program: a file of comma-separated
// values (RFC 4180, UTF-8, '.' as the decimal point), or tab-separated text
// and HTML for a spreadsheet's paste.
class CsvTable
{
public:
    explicit CsvTable(const QStringList &header);

    // A row whose first field (its symbol) is blank is left out: it names
    // nothing a trader could look up.
    void addRow(const QStringList &fields);
    QStringList header() const { return head; }
    QList<QStringList> rows() const { return body; }

    QByteArray toCsv() const;
    QString toTabSeparated() const;
    QString toHtml() const;
    // Writes the CSV in one piece: on failure the file there before is left
    // as it was, and error says why in a sentence.
    bool save(const QString &path, QString *error) const;

    // A price as the files write it; empty where there is none.
    static QString number(double value, int decimals = 3);

private:
    QStringList head;
    QList<QStringList> body;
};

#endif // CSVTABLE_H
