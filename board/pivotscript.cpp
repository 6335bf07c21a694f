#include "board/pivotscript.h"

#include <QDebug>
#include <QFile>
#include <QJSValueIterator>
#include <QtNumeric>

namespace {

// The methods page's script, and the calculator's that it builds on.
const char *const Scripts[] = {":/full_version/html/full_version/js/functions.js",
                               ":/full_version/html/full_version/js/methods.js"};

// pivotLevels() over many bars for several methods in one call: a call into
// the script costs far more than a turn of its loop, and each bar's prices
// are read once for all the methods, which then draw from them through the
// page's levelFormulas after the same checks. numbers holds count opens,
// highs, lows and closes of the bars, then the opens of the sessions after
// them (for the methods that take it), NaN where the price is left to
// readPrice() as the text of the same place in texts. The levels come back
// as doubles, for the keys of order each method draws (it draws the same
// from every bar with the prices it needs), NaN where it drew none.
//
// Each set of keys has a picker of its own, made once from the page's
// levelOrder and kept: taking the levels by fixed names is several times
// faster than by keys held in variables.
const char SeriesScript[] = R"((function () {
    var pickers = {};
    function pickerOf(keys) {
        var name = keys.join(" ");
        if (!pickers.hasOwnProperty(name)) {
            var body = "";
            for (var k = 0; k < keys.length; ++k)
                body += "values[at + " + k + "] = levels[" + JSON.stringify(keys[k]) + "];\n";
            pickers[name] = new Function("levels", "values", "at", body);
        }
        return pickers[name];
    }
    return function (methods, count, numbers, texts, order) {
        var read = new Float64Array(numbers);
        function price(j) {
            var number = read[j];
            return number === number ? number : readPrice(texts[j]);
        }
        var o = [], h = [], l = [], c = [], s = [], ok = [];
        for (var i = 0; i < count; ++i) {
            o.push(price(i));
            h.push(price(count + i));
            l.push(price(2 * count + i));
            c.push(price(3 * count + i));
            s.push(price(4 * count + i));
            ok.push(drawable(h[i], l[i], c[i]));
        }
        var drawn = [];
        for (var m = 0; m < methods.length; ++m) {
            var method = methods[m];
            var formula = levelFormulas[method];
            var first = pivotLevels(method, o[0], h[0], l[0], c[0], s[0]);
            var keys = order.filter(function (key) { return first.hasOwnProperty(key); });
            var pick = pickerOf(keys);
            var values = new Float64Array(o.length * keys.length);
            // A method the page does not have draws no keys.
            for (var i = 0; keys.length > 0 && i < o.length; ++i) {
                // A Float64Array holds a level not drawn as NaN.
                pick(ok[i] ? formula(o[i], h[i], l[i], c[i], s[i]) : {}, values, i * keys.length);
            }
            drawn.push({ keys: keys, values: values.buffer });
        }
        return drawn;
    };
})())";

}

QJSEngine &PivotScript::script() const
{
    if (!engine) {
        engine = std::make_unique<QJSEngine>();
        for (const char *name : Scripts) {
            QFile file(QString::fromLatin1(name));
            file.open(QIODevice::ReadOnly);
            const QJSValue result = engine->evaluate(QString::fromUtf8(file.readAll()), QLatin1String(name));
            if (result.isError())
                qWarning().noquote() << name << result.toString();
        }
        seriesFunction = engine->evaluate(QLatin1String(SeriesScript));
    }
    return *engine;
}

QJSValue PivotScript::global(const char *name) const
{
    return script().globalObject().property(QLatin1String(name));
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

PivotLevels PivotScript::levels(const QString &method, const PriceBar &bar, int decimals,
                                const QString &sessionOpen) const
{
    const QJSValue values = global("pivotLevels")
                                .call({method, bar.open, bar.high, bar.low, bar.close, sessionOpen});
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
                       format.call({value, decimals}).toString()});
    }
    return levels;
}

LevelSeries PivotScript::series(const QString &method, const QList<PriceBar> &bars,
                                const QStringList &sessionOpens) const
{
    return series(QStringList{method}, bars, sessionOpens).value(0);
}

QList<LevelSeries> PivotScript::series(const QStringList &methods, const QList<PriceBar> &bars,
                                       const QStringList &sessionOpens) const
{
    QList<LevelSeries> all;
    if (bars.isEmpty())
        return all;
    // The bars' opens, highs, lows and closes, then the sessions' opens: the
    // plainly written as numbers, which readPrice() reads to the same
    // doubles, pass into the script far cheaper than texts and spare it the
    // reading.
    const int count = bars.size();
    QByteArray numbers(5 * count * int(sizeof(double)), Qt::Uninitialized);
    double *number = reinterpret_cast<double *>(numbers.data());
    QVariantMap texts;
    const auto put = [&](int at, const QString &text) {
        if (!PriceBar::plainNumber(text, number + at)) {
            number[at] = qQNaN();
            texts.insert(QString::number(at), text);
        }
    };
    for (int i = 0; i < count; ++i) {
        put(i, bars.at(i).open);
        put(count + i, bars.at(i).high);
        put(2 * count + i, bars.at(i).low);
        put(3 * count + i, bars.at(i).close);
        put(4 * count + i, sessionOpens.value(i));
    }
    QJSEngine &js = script();
    const QJSValue drawn = seriesFunction.call({js.toScriptValue(methods), count, js.toScriptValue(numbers),
                                                js.toScriptValue(texts), global("levelOrder")});
    for (int m = 0; m < methods.size(); ++m) {
        const QJSValue one = drawn.property(quint32(m));
        const QByteArray values = js.fromScriptValue<QByteArray>(one.property(QStringLiteral("values")));
        LevelSeries series;
        series.keys = js.fromScriptValue<QStringList>(one.property(QStringLiteral("keys")));
        series.values.resize(values.size() / int(sizeof(double)));
        memcpy(series.values.data(), values.constData(), size_t(series.values.size()) * sizeof(double));
        all.append(series);
    }
    return all;
}

LevelRecord PivotScript::record(const QString &method, const QList<PriceBar> &history,
                                const QuoteQuery &query) const
{
    const LevelRecord made(history, query, [this, &method](const LevelRecord::Window &window) {
        return series(method, window.before, window.opens());
    });
    // The watch makes the records of every session for weeks: their garbage
    // goes with each, not at the engine's own thresholds, which let its heap
    // swing by most of a megabyte.
    script().collectGarbage();
    return made;
}

bool PivotScript::needsSessionOpen(const QString &method) const
{
    return global("needsSessionOpen").call({method}).toBool();
}

LevelRecord::OpenClass PivotScript::openClass(const QString &method, const PriceBar &last,
                                              const QString &open) const
{
    const QJSValue drawn = global("pivotLevels")
                               .call({method, last.open, last.high, last.low, last.close, open});
    return LevelRecord::classOf(global("readPrice").call({open}).toNumber(), last,
                                drawn.property(QStringLiteral("P")).toNumber());
}

// The sessions are picked once, and the levels drawn in one call, for all
// the methods.
QList<QPair<QString, LevelRecord>> PivotScript::records(const QList<PriceBar> &history,
                                                        const QuoteQuery &query) const
{
    QStringList keys;
    for (const auto &method : methods())
        keys << method.first;
    const LevelRecord::Window window = LevelRecord::window(history, query);
    const QList<LevelSeries> drawn = series(keys, window.before, window.opens());
    QList<QPair<QString, LevelRecord>> all;
    for (int m = 0; m < keys.size(); ++m)
        all.append({keys.at(m), LevelRecord(window, drawn.value(m))});
    return all;
}
