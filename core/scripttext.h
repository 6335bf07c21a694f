#ifndef SCRIPTTEXT_H
#define SCRIPTTEXT_H

#include <QString>

// Text as the pages' scripts encode it for their requests and cookies.
namespace ScriptText {

// Undoes the script engine's escape(): %XX is a Latin-1 character, %uXXXX a
// UTF-16 unit; anything else stays as it is.
QString unescape(const QString &text);

}

#endif // SCRIPTTEXT_H
