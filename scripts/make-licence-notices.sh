#!/bin/bash
# Writes the notices of the libraries the program is built with, the licence
# texts verbatim from Debian's copies, as the HTML the About dialog's
# licence tab reads. Run again when the libraries or their licences change.
set -euo pipefail
cd "$(dirname "$0")/.."

licences=/usr/share/common-licenses
webkit_copyright=/usr/share/doc/libqt5webkit5/copyright
curl_copyright=/usr/share/doc/libcurl4/copyright
notices_html=resources/texts/resources/licences.html

# The text of the stand-alone "License: NAME" paragraph of the machine-readable
# Debian copyright file $2 (QtWebKit's by default): one leading space
# dropped, "." lines made empty.
stanza() {
    awk -v head="License: $1" '
        $0 == head { body = ""; on = 1; next }
        on && /^ / { body = body $0 "\n"; next }
        on { if (body != "") { printf "%s", body; exit } on = 0 }
    ' "${2:-$webkit_copyright}" | sed -e 's/^ //' -e 's/^\.$//'
}

# A heading underlined with the given character.
heading() {
    printf '%s\n%s\n\n' "$1" "$(printf '%s' "$1" | sed 's/./'"$2"'/g')"
}

# A licence under its heading; page breaks are dropped.
licence() {
    heading "$1" -
    tr -d '\f' < "$2"
    printf '\n\n'
}

notices() {
    heading "Qt 5.15" =
    echo "Tallowick Calculator uses the Qt 5 libraries Qt Core, Qt GUI, Qt Widgets and Qt Network, Copyright (C) The Qt Company Ltd. and other contributors, under the GNU Lesser General Public License, version 3. That licence incorporates the terms of the GNU General Public License, version 3; both texts follow. The libraries are linked dynamically, so you may replace them with versions of your own."
    echo
    licence "GNU Lesser General Public License, version 3" "$licences/LGPL-3"
    licence "GNU General Public License, version 3" "$licences/GPL-3"

    heading "QtWebKit 5.212" =
    echo "Tallowick Calculator uses the QtWebKit and QtWebKitWidgets libraries, Copyright (C) Apple Inc., The Qt Company Ltd. and other contributors, under the GNU Lesser General Public License, version 2.1, whose text follows. The libraries are linked dynamically, so you may replace them with versions of your own."
    echo
    echo "Parts of QtWebKit, among them much of WebCore and JavaScriptCore, are Copyright (C) 2003-2016 Apple Inc. and the other holders named in their source files, all rights reserved, and are licensed under the BSD licences reproduced after the LGPL version 2.1."
    echo
    licence "GNU Lesser General Public License, version 2.1" "$licences/LGPL-2.1"
    licence "BSD licence, two clauses (parts of QtWebKit)" <(stanza BSD-2-clause)
    licence "BSD licence, three clauses (parts of QtWebKit)" <(stanza BSD-3-clause)

    heading "libcurl" =
    echo "Tallowick Calculator sends alerts to web hooks and mail servers with libcurl, Copyright (C) 1997-2022 Daniel Stenberg, <daniel@haxx.se>, et al., under the curl licence, whose text follows."
    echo
    licence "The curl licence" <(stanza curl "$curl_copyright")
}

# HTML in 8-point Courier New (without the "qrichtext" mark, which would make
# the parser drop the line breaks), the text escaped for HTML.
notices | perl -0777 -e '
    my $text = <STDIN>;
    $text =~ s/\n+\z//;
    $text =~ s/&/&amp;/g; $text =~ s/</&lt;/g; $text =~ s/>/&gt;/g;
    print qq{<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0//EN" "http://www.w3.org/TR/REC-html40/strict.dtd">\n}
        . qq{<html><head><style type="text/css">\n}
        . qq{p { white-space: pre-wrap; margin-top:0px; margin-bottom:0px; }\n}
        . qq{</style></head><body style=" font-family:\x27Courier New\x27; font-size:8pt; font-weight:400; font-style:normal;">\n}
        . qq{<p>$text</p>\n</body></html>};
' >"$notices_html"
