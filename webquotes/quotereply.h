#ifndef QUOTEREPLY_H
#define QUOTEREPLY_H

#include "quotes/instrument.h"
#include "quotes/levelrecord.h"
#include "quotes/quoteanswer.h"

#include <QHash>
#include <QNetworkReply>
#include <QPair>

// An answer to a page's quote request that is whole the moment it exists:
// the engine reads a synchronous request's reply as soon as it gets it.
// The document has the shape the pages read: five p cells, date, open,
// high, low and close; a failure has none, so the pages write INVALID. The
// query element says how the instrument's prices are written: the decimals
// its levels are shown with and the unit its prices are in
// and, where it is not the obvious one, a note saying so
// (<query count="5" decimals="2" unit="GBp" note="in pence (GBp)">), and how
// its market's sessions are cut where they are no exchange's days
// (sessions="Currency sessions run from 17:00 ..."), so that the pages need
// no rules of markets of their own.
// After the cells, where there are records, one record element: the
// sessions counted and their first and last day, and for each method its
// levels' shares reached and held:
//   <record sessions="250" first="2025-03-13" last="2026-03-12">
//     <method key="cpr"><level key="R1" reached="47.6" held="58.0"/>...</method>...
//   </record>
// Once the session after the bar has opened, the record element names its
// open, each method the open's class and how many sessions opened so, and
// each level the shares of those sessions:
//   <record ... open="173.40"><method key="cpr" opened="above-high" given="16">
//     <level key="R1" reached="47.6" held="58.0" givenReached="68.8" givenHeld="45.5"/>...
class QuoteReply : public QNetworkReply
{
    Q_OBJECT

public:
    // Each method's key and its record.
    using Records = QList<QPair<QString, LevelRecord>>;
    // The open of the session after the bar, and its class for each method
    // by key; none before it has opened.
    struct Opened
    {
        QString open;
        QHash<QString, LevelRecord::OpenClass> classes;
    };

    QuoteReply(const QNetworkRequest &request, const Instrument &instrument, const QuoteAnswer &answer,
               const Records &records, const Opened &opened, QObject *parent = nullptr);

    static QByteArray document(const Instrument &instrument, const QuoteAnswer &answer,
                               const Records &records = Records(), const Opened &opened = Opened());

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    QByteArray body;
    qint64 offset = 0;
};

#endif // QUOTEREPLY_H
