#include "board/pivotscript.h"

#include <QDebug>
#include <QFile>
#include <QJSValueIterator>

namespace {

// The methods page's script, and the calculator's that it builds on.
const char *const Scripts[] = {":/full_version/html/full_version/js/functions.js",
                               ":/full_version/html/full_version/js/methods.js"};

// pivotLevels() over many bars in one call: a call into the script costs
// far more than a turn of its loop. The levels come back as doubles, keys
// in the order given, NaN where the method drew none.
const char SeriesScript[] = R"((function (method, opens, highs, lows, closes, keys) {
    var values = new Float64Array(opens.length * keys.length);
    for (var i = 0; i < opens.length; ++i) {
        var levels = pivotLevels(method, opens[i], highs[i], lows[i], closes[i]);
        for (var k = 0; k < keys.length; ++k) {
            var key = keys[k];
            values[i * keys.length + k] = levels.hasOwnProperty(key) ? levels[key] : NaN;
        }
    }
    return values.buffer;
}))";

}

QJSValue PivotScript::global(const char *name) const
{
    if (!engine) {
        engine = std::make_unique<QJSEngine>();
        for (const char *script : Scripts) {
            QFile file(QString::fromLatin1(script));
            file.open(QIODevice::ReadOnly);
            const QJSValue result = engine->evaluate(QString::fromUtf8(file.readAll()), QLatin1String(script));
            if (result.isError())
                qWarning().noquote() << script << result.toString();
        }
        seriesFunction = engine->evaluate(QLatin1String(SeriesScript));
    }
    return engine->globalObject().property(QLatin1String(name));
}

QList<QPair<QString, QString>> PivotScript::methods() const
{
    QList<QPair<QString, QString>> found;
    const QJSValue names = global("methodNames");
    QJSValueIterator it(names);
    while (it.hasNext()) {
        it.next();
        found.append({it.name(), it.value().toString()});
    }
    return found;
}

PivotLevels PivotScript::levels(const QString &method, const PriceBar &bar) const
{
    const QJSValue values = global("pivotLevels")
                                .call({method, bar.open, bar.high, bar.low, bar.close});
    const QJSValue labels = global("levelLabels");
    const QJSValue order = global("levelOrder");
    QJSValue format = global("format");
    PivotLevels levels;
    const int count = order.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < count; ++i) {
        const QString key = order.property(quint32(i)).toString();
        if (!values.hasOwnProperty(key))
            continue;
        const QJSValue value = values.property(key);
        levels.append({key, labels.property(key).toString(), value.toNumber(),
                       format.call({value}).toString()});
    }
    return levels;
}

LevelSeries PivotScript::series(const QString &method, const QList<PriceBar> &bars) const
{
    LevelSeries series;
    const QJSValue order = global("levelOrder");
    series.keys = engine->fromScriptValue<QStringList>(order);
    QJSValue prices[4] = {engine->newArray(uint(bars.size())), engine->newArray(uint(bars.size())),
                          engine->newArray(uint(bars.size())), engine->newArray(uint(bars.size()))};
    for (int i = 0; i < bars.size(); ++i) {
        const PriceBar &bar = bars.at(i);
        prices[0].setProperty(quint32(i), bar.open);
        prices[1].setProperty(quint32(i), bar.high);
        prices[2].setProperty(quint32(i), bar.low);
        prices[3].setProperty(quint32(i), bar.close);
    }
    const QByteArray values = engine->fromScriptValue<QByteArray>(
        seriesFunction.call({method, prices[0], prices[1], prices[2], prices[3], order}));
    series.values.resize(values.size() / int(sizeof(double)));
    memcpy(series.values.data(), values.constData(), size_t(series.values.size()) * sizeof(double));
    return series;
}

LevelRecord PivotScript::record(const QString &method, const QList<PriceBar> &history,
                                QuoteQuery::Period period) const
{
    return LevelRecord(history, period, [this, &method](const QList<PriceBar> &bars) {
        return series(method, bars);
    });
}
