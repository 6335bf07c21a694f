#include "quotes/instrument.h"
#include "quotes/market.h"

#include <QTest>

Q_DECLARE_METATYPE(Instrument::Kind)

// What the trader types, in the forms the common quote sites use, made into
// one symbol with its market: one cache entry and one request per
// instrument, however it was typed.
class TestInstrument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromTyped_data();
    void fromTyped();
    void invalid_data();
    void invalid();
};

void TestInstrument::fromTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<Instrument::Kind>("kind");
    // The market's name, the stock's own code or the pair's two codes.
    QTest::addColumn<QString>("market");
    QTest::addColumn<QString>("parts");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("unit");

    const auto stock = Instrument::Stock;
    const auto currency = Instrument::Currency;
    const auto crypto = Instrument::Crypto;
    QTest::newRow("US stock, small letters") << " ibm " << "IBM" << stock << "New York" << "IBM" << 3 << "USD";
    QTest::newRow("fund") << "spy" << "SPY" << stock << "New York" << "SPY" << 3 << "USD";
    QTest::newRow("class share with a blank") << "brk  b" << "BRK.B" << stock << "New York" << "BRK.B" << 3 << "USD";
    QTest::newRow("class share with a hyphen") << "BRK-B" << "BRK.B" << stock << "New York" << "BRK.B" << 3 << "USD";
    QTest::newRow("class share with a slash") << "BRK/A" << "BRK.A" << stock << "New York" << "BRK.A" << 3 << "USD";
    QTest::newRow("index") << "^dji" << "^DJI" << stock << "New York" << "^DJI" << 3 << "USD";
    QTest::newRow("unknown suffix kept") << "tsco.lon" << "TSCO.LON" << stock << "New York" << "TSCO.LON" << 3 << "USD";
    QTest::newRow("two letters after a blank") << "ibm us" << "IBM US" << stock << "New York" << "IBM US" << 3 << "USD";
    QTest::newRow("London, in pence") << "vod.l" << "VOD.L" << stock << "London" << "VOD" << 2 << "GBp";
    QTest::newRow("London, a class within") << "bt.a.l" << "BT.A.L" << stock << "London" << "BT.A" << 2 << "GBp";
    QTest::newRow("Xetra") << "sap.de" << "SAP.DE" << stock << "Xetra" << "SAP" << 3 << "EUR";
    QTest::newRow("Paris") << "MC.PA" << "MC.PA" << stock << "Paris" << "MC" << 3 << "EUR";
    QTest::newRow("Amsterdam") << "asml.as" << "ASML.AS" << stock << "Amsterdam" << "ASML" << 3 << "EUR";
    QTest::newRow("SIX Swiss") << "nesn.sw" << "NESN.SW" << stock << "Zurich" << "NESN" << 3 << "CHF";
    QTest::newRow("Toronto") << "ry.to" << "RY.TO" << stock << "Toronto" << "RY" << 3 << "CAD";
    QTest::newRow("Sydney") << "bhp.ax" << "BHP.AX" << stock << "Sydney" << "BHP" << 3 << "AUD";
    QTest::newRow("Tokyo, digits") << "7203.t" << "7203.T" << stock << "Tokyo" << "7203" << 1 << "JPY";
    QTest::newRow("Hong Kong, digits") << "0005.hk" << "0005.HK" << stock << "Hong Kong" << "0005" << 3 << "HKD";
    QTest::newRow("India") << "reliance.ns" << "RELIANCE.NS" << stock << "Mumbai" << "RELIANCE" << 2 << "INR";
    QTest::newRow("pair with a slash") << "eur/usd" << "EUR/USD" << currency << "Currencies" << "EUR USD" << 5 << "USD";
    QTest::newRow("pair written together") << "EURUSD" << "EUR/USD" << currency << "Currencies" << "EUR USD" << 5 << "USD";
    QTest::newRow("pair with a hyphen") << "EUR-USD" << "EUR/USD" << currency << "Currencies" << "EUR USD" << 5 << "USD";
    QTest::newRow("pair with blanks") << " gbp / usd " << "GBP/USD" << currency << "Currencies" << "GBP USD" << 5 << "USD";
    QTest::newRow("pair quoted in yen") << "usdjpy" << "USD/JPY" << currency << "Currencies" << "USD JPY" << 3 << "JPY";
    QTest::newRow("cross quoted in yen") << "EUR/JPY" << "EUR/JPY" << currency << "Currencies" << "EUR JPY" << 3 << "JPY";
    QTest::newRow("gold on the currency day") << "xau/usd" << "XAU/USD" << currency << "Currencies" << "XAU USD" << 2 << "USD";
    QTest::newRow("silver written together") << "XAGUSD" << "XAG/USD" << currency << "Currencies" << "XAG USD" << 3 << "USD";
    QTest::newRow("crypto") << "btc/usd" << "BTC/USD" << crypto << "Crypto" << "BTC USD" << 2 << "USD";
    QTest::newRow("crypto, Yahoo's hyphen") << "ETH-USD" << "ETH/USD" << crypto << "Crypto" << "ETH USD" << 2 << "USD";
    QTest::newRow("crypto quoted in a coin") << "eth/btc" << "ETH/BTC" << crypto << "Crypto" << "ETH BTC" << 8 << "BTC";
    QTest::newRow("crypto in a stablecoin") << "BTC/USDT" << "BTC/USDT" << crypto << "Crypto" << "BTC USDT" << 8 << "USDT";
    QTest::newRow("six letters, not two currencies") << "GOOGLE" << "GOOGLE" << stock << "New York" << "GOOGLE" << 3 << "USD";
    QTest::newRow("crypto is not taken written together") << "BTCUSD" << "BTCUSD" << stock << "New York" << "BTCUSD" << 3 << "USD";
}

void TestInstrument::fromTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, symbol);
    QFETCH(Instrument::Kind, kind);
    QFETCH(QString, market);
    QFETCH(QString, parts);
    QFETCH(int, decimals);
    QFETCH(QString, unit);

    const Instrument instrument = Instrument::fromTyped(typed);
    QVERIFY(instrument.isValid());
    QCOMPARE(instrument.symbol(), symbol);
    QCOMPARE(instrument.kind(), kind);
    QCOMPARE(instrument.market().name(), market);
    QCOMPARE(instrument.exchange().has_value(), kind == Instrument::Stock);
    const QString made = kind == Instrument::Stock ? instrument.ticker()
                                                   : instrument.base() + ' ' + instrument.quote();
    QCOMPARE(made, parts);
    QCOMPARE(instrument.decimals(), decimals);
    QCOMPARE(instrument.priceUnit(), unit);
    // The written form is a fixed point: stored and read back, it is the
    // same instrument.
    QCOMPARE(Instrument::fromTyped(symbol).symbol(), symbol);
    QCOMPARE(Instrument::fromTyped(symbol).kind(), kind);
}

void TestInstrument::invalid_data()
{
    QTest::addColumn<QString>("typed");

    QTest::newRow("nothing") << "";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("dots") << "..";
    QTest::newRow("slash alone") << "/";
}

void TestInstrument::invalid()
{
    QFETCH(QString, typed);

    QVERIFY(!Instrument::fromTyped(typed).isValid());
    QVERIFY(!Instrument().isValid());
}

QTEST_GUILESS_MAIN(TestInstrument)
#include "tst_instrument.moc"
