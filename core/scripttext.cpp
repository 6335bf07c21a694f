#include "core/scripttext.h"

QString ScriptText::unescape(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        bool ok = false;
        if (text.at(i) == QLatin1Char('%') && text.mid(i + 1, 1) == QLatin1String("u")) {
            const ushort unit = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok && text.mid(i + 2, 4).size() == 4) {
                out += QChar(unit);
                i += 5;
                continue;
            }
        } else if (text.at(i) == QLatin1Char('%')) {
            const ushort byte = text.mid(i + 1, 2).toUShort(&ok, 16);
            if (ok && text.mid(i + 1, 2).size() == 2) {
                out += QChar(byte);
                i += 2;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}
