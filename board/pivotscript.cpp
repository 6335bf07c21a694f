#include "board/pivotscript.h"

#include <QDebug>
#include <QFile>
#include <QJSValueIterator>

namespace {

// The methods page's script, and the calculator's that it builds on.
const char *const Scripts[] = {":/full_version/html/full_version/js/functions.js",
                               ":/full_version/html/full_version/js/methods.js"};

}

PivotScript::PivotScript()
{
    for (const char *name : Scripts) {
        QFile file(QString::fromLatin1(name));
        file.open(QIODevice::ReadOnly);
        const QJSValue result = engine.evaluate(QString::fromUtf8(file.readAll()), QLatin1String(name));
        if (result.isError())
            qWarning().noquote() << name << result.toString();
    }
}

QJSValue PivotScript::global(const char *name) const
{
    return engine.globalObject().property(QLatin1String(name));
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
