# The soak's report (bench/soak.sh), from its files in this order:
#   events     "TIME KEY LOAD WEEK": start, then each week's silent refused
#              sleep wake sync, and end
#   footprint  "DATE RSS_KB THREADS FDS ANON_KB WEEK" at 17:00 after each
#              session
#   idle       "closed|realtime WEEK MINUTES CPU_MS NAME:WAKE_UPS..." per
#              thread, the GUI thread as GUI
#   bars       "SYMBOL DATE CLOSE HIGH LOW": the stand-in's daily bars
#   standin    "TIME STATUS TARGET": each request the stand-in took
#   program    "TIME MESSAGE": the program's log, on the laptop's clock,
#              and "#soak wake|sync" where the laptop's clock changed
# TIME is in ms since the epoch (events) or ISO 8601 UTC (logs); rate is
# the speed of the sessions. The weeks are all in New York's summer time.
# Prints Markdown; each goal's line ends in PASS or FAIL, and a table of
# the goals closes it, a goal checked each week failing if it failed once.

function ms(iso) {
    return 1000 * mktime(substr(iso, 1, 4) " " substr(iso, 6, 2) " " substr(iso, 9, 2) " " substr(iso, 12, 2) " " \
                         substr(iso, 15, 2) " " substr(iso, 18, 2)) + substr(iso, 21, 3)
}
function ny(t) { return strftime("%a %H:%M:%S", int(t / 1000) - 4 * 3600) }
function day(t) { return strftime("%Y-%m-%d", int(t / 1000) - 4 * 3600) }
function minutes(d) { return sprintf("%.1f min", d / 60000) }
function verdict(ok) { return ok ? "PASS" : "FAIL" }
# Records a goal for the closing table and gives its verdict.
function goal(name, ok) {
    if (!(name in goalIndex)) { goalIndex[name] = ++goals; goalName[goals] = name; goalOk[goals] = 1 }
    goalOk[goalIndex[name]] = goalOk[goalIndex[name]] && ok
    return verdict(ok)
}
# The least-squares slope of v[from..to] against the session's number.
function slope(v, from, to,   i, c, mx, my, sxy, sxx) {
    for (i = from; i <= to; i++) { c++; mx += i; my += v[i] }
    if (c < 2) return 0
    mx /= c; my /= c
    for (i = from; i <= to; i++) { sxy += (i - mx) * (v[i] - my); sxx += (i - mx) ^ 2 }
    return sxy / sxx
}
# Whether v[from..to] are all the same.
function flat(v, from, to,   i) {
    for (i = from + 1; i <= to; i++) if (v[i] != v[from]) return 0
    return 1
}
# The first request of kind k ("live", "daily", "" for any) at or after t, or 0.
function firstAfter(t, k,   i) {
    for (i = 1; i <= n; i++)
        if (at[i] >= t && (k == "" || kind[i] == k))
            return i
    return 0
}
function count(from, to, k,   i, c) {
    for (i = 1; i <= n; i++)
        if (at[i] >= from && at[i] < to && (k == "" || kind[i] == k))
            c++
    return c + 0
}
# The classic levels of a bar, rounded as the program shows them, as " v v ... ".
function levels(h, l, c,   p, r) {
    p = (h + l + c) / 3
    r = h - l
    return sprintf(" %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f ", p + 3 * r, p + 2 * r, p + r, 2 * p - l, p,
                   2 * p - h, p - r, p - 2 * r, p - 3 * r)
}

FILENAME == ARGV[1] {
    ev[$2, $4] = $1; load[$2, $4] = $3
    if ($4 > weeks) weeks = $4
    next
}
FILENAME == ARGV[2] {
    fp++; fpDay[fp] = $1; rss[fp] = $2; threads[fp] = $3; fds[fp] = $4; anon[fp] = $5; fpWeek[fp] = $6
    next
}
FILENAME == ARGV[3] {
    k = $1 SUBSEP $2
    idleMin[k] = $3; idleCpu[k] = $4
    for (i = 5; i <= NF; i++) {
        split($i, pair, ":")
        idleWake[k] += pair[2]
        if (pair[1] == "GUI") idleGui[k] = pair[2]
        else if (pair[1] ~ /^(QNetworkAccessM|QXcbEventQueue|tallowick-calcu)$/) idlePages[k] += pair[2]
        else if (pair[2] > 0) idleOthers[k] = idleOthers[k] " " pair[1] " " pair[2] ","
    }
    next
}
FILENAME == ARGV[4] { bar[$1, $2] = levels($4, $5, $3); barDates[$1] = barDates[$1] " " $2; next }
FILENAME == ARGV[5] {
    if ($3 ~ /^\/iex\//) k = "live"
    else if ($3 ~ /^\/tiingo\/daily\//) k = "daily"
    else next
    # Only what the program asked, not the script's look at the bars.
    if (ms($1) > ev["end", weeks]) next
    n++
    at[n] = ms($1); status[n] = $2; kind[n] = k
    split($3, path, "/")
    sym[n] = k == "daily" ? path[4] : ""
    next
}
$1 == "#soak" { ahead = $2 == "wake" ? 3600000 : 0; next }
{
    # The laptop's clock runs an hour ahead from the wake to the time sync.
    t = ms($1) - ahead
    if ($2 == "Alert:") {
        alerts++
        alertAt[alerts] = t; alertSym[alerts] = $3; alertDir[alerts] = $5
        for (i = 6; $(i + 1) != "(last"; i++) ;
        alertValue[alerts] = $i
        name = ""
        for (j = 6; j < i; j++) name = name " " $j
        alertLevel[alerts] = name
    } else if ($2 == "Level" && $3 == "board:") {
        said++
        saidAt[said] = t
        saidText[said] = substr($0, index($0, "board:") + 7)
    }
}

END {
    H = 3600000
    printf "## Soak: %d week%s in the tray, %s to %s\n", weeks, weeks == 1 ? "" : "s", strftime("%A %-d %B %Y", ev["start", 1] / 1000),
           strftime("%A %-d %B %Y", ev["end", weeks] / 1000)
    print ""
    printf "Sessions at %d times real time, 20 times for three minutes at each opening and after the wake, the closed market at 20,000 times. Load average (1 min) at the start %s", rate, load["start", 1]
    for (w = 1; w <= weeks; w++)
        printf "%s at the faults of week %d %s, %s and %s", w == 1 ? "," : ";", w, load["silent", w], load["refused", w], load["wake", w]
    printf ", at the end %s.\n", load["end", weeks]
    print ""

    footprintTable()

    # Requests a day, the most in any hour, daily bars per symbol and session.
    for (i = 1; i <= n; i++) {
        d = day(at[i])
        if (!(d in perDay)) days[++dayCount] = d
        perDay[d]++
        if (kind[i] == "live") live[d]++
        else {
            daily[d]++
            if (status[i] == 200) { answered[d]++; bars[d, sym[i]]++ }
        }
        inHour = 0
        for (j = 1; j <= n; j++)
            if (at[j] <= at[i] && at[j] > at[i] - H) inHour++
        if (inHour > busiest[d]) busiest[d] = inHour
        if (inHour > busiestAll) busiestAll = inHour
    }
    symbols = split("IBM MSFT AAPL KO PEP XOM CVX JPM GS WMT", symbol, " ")
    print "### Requests to the provider (Tiingo's free tier: 50 an hour, 1,000 a day)"
    print ""
    print "| New York day | live | daily bars (answered) | daily bars per symbol | most in any hour | all |"
    print "| --- | --- | --- | --- | --- | --- |"
    oneEach = 1
    for (k = 1; k <= dayCount; k++) {
        d = days[k]
        lo = 99; hi = 0
        for (s = 1; s <= symbols; s++) {
            c = bars[d, symbol[s]] + 0
            if (c < lo) lo = c
            if (c > hi) hi = c
        }
        if (live[d] && (lo != 1 || hi != 1)) oneEach = 0
        printf "| %s | %d | %d (%d) | %s | %d | %d |\n", d, live[d], daily[d], answered[d], lo == hi ? lo : lo "–" hi,
               busiest[d], perDay[d]
        if (perDay[d] > mostInDay) mostInDay = perDay[d]
    }
    print ""
    printf "- The most in any hour: %d; in a day: %d. Within the limits: %s.\n", busiestAll, mostInDay,
           goal("requests within 50 an hour and 1,000 a day", busiestAll <= 50 && mostInDay <= 1000)
    printf "- One answered daily-bar request per symbol on each day with a session: %s.\n", goal("one daily-bar request per symbol per session", oneEach)
    print ""

    # Each alert's level against the bars: which session's bar gives it.
    for (a = 1; a <= alerts; a++) {
        d = day(alertAt[a]); s = alertSym[a]
        previous = ""
        c = split(barDates[s], dates, " ")
        for (b = 1; b <= c; b++)
            if (dates[b] < d) previous = dates[b]
        sessionAlerts[d]++
        if (index(bar[s, previous], " " alertValue[a] " ")) fromPrevious[d]++
        else strays = strays " " s "@" ny(alertAt[a])
        levelsOf[d] = previous
        # The session's first answered live request gave the first price.
        firsts = 0
        for (i = 1; i <= n && at[i] < alertAt[a]; i++)
            if (kind[i] == "live" && status[i] == 200 && day(at[i]) == d) firsts++
        if (firsts <= 1) firstPrice++
        key = d SUBSEP s SUBSEP alertLevel[a]
        if (lastDir[key] == alertDir[a]) {
            repeated++; repeats = repeats " " s alertLevel[a] "@" ny(alertAt[a])
            alertRepeated[a] = 1
        }
        lastDir[key] = alertDir[a]
    }
    print "### Sessions: levels and alerts"
    print ""
    print "| session | levels from the bar of | alerts | their levels from that bar |"
    print "| --- | --- | --- | --- |"
    for (k = 1; k <= dayCount; k++) {
        d = days[k]
        if (!live[d]) continue
        printf "| %s | %s | %d | %d |\n", d, levelsOf[d], sessionAlerts[d], fromPrevious[d]
    }
    print ""
    printf "- Every alert's level from the session before its own: %s%s.\n", goal("levels from the session before", strays == ""), strays == "" ? "" : " (not:" strays ")"
    printf "- Alerts from a session's first price: %d: %s. The same crossing alerted twice in a row: %d: %s%s.\n", firstPrice,
           goal("no alert from a session's first price", firstPrice == 0), repeated,
           goal("no crossing alerted twice in a row", repeated == 0), repeats
    print ""

    for (w = 1; w <= weeks; w++) faults(w)

    timeouts = 0
    for (m = 1; m <= said; m++)
        if (saidText[m] ~ /no answer/ && !inSilence(saidAt[m])) timeouts++
    printf "Requests that ran out of time outside the silences (the speed-up's faithfulness): %d: %s.\n", timeouts, goal("no timeouts outside the silence (a faithful speed)", timeouts == 0)
    print ""

    print "### Idle: market closed, board closed"
    print ""
    print "What the program's schedules need: a wake-up of the GUI thread for each of the watch's looks at the clock (every 5 minutes at most), " \
          "and for each hourly reload of the two pages' message frames the reload's own work on the GUI thread, the pages' network and X threads and WebKit's " \
          "(measured at 7 to 8 wake-ups; 10 allowed). The quote, bearer, keyring, D-Bus and GLib threads have nothing to wake for."
    print ""
    print "| week | window | length | wake-ups | per minute | needed at most | GUI thread | the pages' threads | others | CPU | per hour | goal |"
    print "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |"
    for (w = 1; w <= weeks; w++) {
        idleRow("closed", w, w == 1 ? "Friday 00:00 to Saturday 12:00, at 20,000 times" : "Saturday 00:00 to Sunday 12:00, at 20,000 times")
        idleRow("realtime", w, w == 1 ? "Saturday noon, real time" : "Sunday noon, real time")
    }
    print ""

    print "### Goals"
    print ""
    print "| goal | verdict |"
    print "| --- | --- |"
    for (g = 1; g <= goals; g++) {
        printf "| %s | %s |\n", goalName[g], verdict(goalOk[g])
        failed += !goalOk[g]
    }
    print ""
    printf "%d of %d goals met: %s.\n", goals - failed, goals, verdict(!failed)
}

function idleRow(key, w, name,   k, m, need, ok) {
    k = key SUBSEP w
    m = idleMin[k]
    need = int(m / 5 + 10 * 2 * m / 60) + 2
    ok = idleWake[k] <= need && idleOthers[k] == ""
    printf "| %d | %s | %d min | %d | %.2f | %d | %d | %d | %s | %d ms | %.1f ms | %s |\n", w, name, m, idleWake[k], idleWake[k] / m, need,
           idleGui[k], idlePages[k], idleOthers[k] == "" ? "none" : substr(idleOthers[k], 2, length(idleOthers[k]) - 2), idleCpu[k],
           idleCpu[k] * 60 / m, goal("idle " key ": no wake-up the schedules do not need", ok)
}

# Counted from the end of the first session: each later one's figures as
# changes from it, and the slopes over the last three weeks' sessions (all
# after the first in a shorter run).
function footprintTable(   f, from, sAnon, sRss, anonOk, slopeOk, growth) {
    from = 2
    for (f = 2; f <= fp; f++) if (fpWeek[f] <= weeks - 3) from = f + 1
    print "### Footprint at 17:00 after each session"
    print ""
    printf "Counted from the end of the first session (%s): %.1f MB resident, of it %.1f MB the program's own anonymous memory, %d threads, %d open descriptors.\n\n",
           fpDay[1], rss[1] / 1024, anon[1] / 1024, threads[1], fds[1]
    print "| week | session | resident | change | own anonymous | change | threads | change | descriptors | change |"
    print "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |"
    for (f = 1; f <= fp; f++)
        printf "| %d | %s | %.1f MB | %+d kB | %.1f MB | %+d kB | %d | %+d | %d | %+d |\n", fpWeek[f], fpDay[f], rss[f] / 1024, rss[f] - rss[1],
               anon[f] / 1024, anon[f] - anon[1], threads[f], threads[f] - threads[1], fds[f], fds[f] - fds[1]
    print ""
    if (fp < 3) { print "Too few sessions for a slope."; print ""; return }
    sAnon = slope(anon, from, fp); sRss = slope(rss, from, fp)
    growth = anon[fp] - anon[1]
    printf "- The program's own anonymous memory after the last session less after the first: %+d kB (goal: at most 1,024 kB): %s.\n", growth,
           goal("own anonymous memory grows by at most 1 MB after the first session", growth <= 1024)
    printf "- Least-squares slope over sessions %d to %d (%s to %s): own anonymous %+.1f kB per session (goal: below 20): %s; resident %+.1f kB per session.\n",
           from, fp, fpDay[from], fpDay[fp], sAnon, goal("own anonymous memory's slope over the last three weeks below 20 kB per session", sAnon < 20), sRss
    printf "- Threads from the second session on: %s: %s. Open descriptors from the second session on: %s: %s.\n",
           flat(threads, 2, fp) ? "flat" : "changing", goal("threads flat from the second session on", flat(threads, 2, fp)),
           flat(fds, 2, fp) ? "flat" : "changing", goal("descriptors flat from the second session on", flat(fds, 2, fp))
    print ""
}

function inSilence(t,   w) {
    for (w = 1; w <= weeks; w++)
        if (t >= ev["silent", w] && t <= ev["silent", w] + H + 60000) return 1
    return 0
}

# The faults of week w, each against what a trader expects of it.
function faults(w,   wk, s0, s1, gap, prev, unanswered, i, m, a, back, r0, r1, first429, inside, after, wl, spacingOk, prevLive, c,
                steps, c0, repeatedAfter, longest, prevAt) {
    printf "### Faults, week %d\n\n", w
    s0 = ev["silent", w]; s1 = s0 + H
    print "**The stand-in silent for an hour** from " ny(s0) " (Monday, before the opening):"
    for (i = 1; i <= n; i++) {
        if (at[i] < s0 || at[i] >= s1) continue
        if (status[i] != 0) unanswered++
        if (kind[i] != "live") continue
        if (prev && (gap == 0 || at[i] - prev < gap)) gap = at[i] - prev
        prev = at[i]
    }
    for (m = 1; m <= said; m++) if (saidAt[m] >= s0) break
    printf "- %d live and %d daily-bar requests in the hour, the live ones at least %s apart (the schedule's own spacing is 2 min): %s.\n",
           count(s0, s1, "live"), count(s0, s1, "daily"), minutes(gap), goal("silence: no request faster than the schedule", gap >= 110000 && unanswered == 0)
    if (m <= said) printf "- The board's status, in the log at %s: \"%s\".\n", ny(saidAt[m]), saidText[m]
    back = firstAfter(s1, "live")
    for (m = 1; m <= said; m++) if (saidAt[m] >= s1 && saidText[m] ~ /again/) break
    for (a = 1; a <= alerts; a++) if (alertAt[a] >= s1) break
    printf "- Back at %s: the first refresh after it at %s, answered; \"%s\" at %s; %d daily bars answered after it; the first alert at %s: %s.\n",
           ny(s1), ny(at[back]), saidText[m], ny(saidAt[m]), count(s1, s1 + H, "daily"), ny(alertAt[a]),
           goal("silence: prices, levels and alerts at the first refresh after",
                back && status[back] == 200 && at[back] - s1 <= 150000 && count(s1, s1 + H, "daily") >= 10 && alertAt[a] > s1)
    print ""

    r0 = ev["refused", w]; r1 = r0 + 900000
    for (i = 1; i <= n; i++) if (at[i] >= r0 && status[i] == 429) { first429 = i; break }
    inside = count(at[first429] + 1, r1, "")
    after = firstAfter(r1, "")
    print "**429 with Retry-After** from " ny(r0) " for 15 minutes (Tuesday):"
    printf "- The first refused request at %s, then %d requests before %s, when the limit lifted: %s.\n", ny(at[first429]), inside,
           ny(r1), goal("429: no request before Retry-After", first429 && inside == 0)
    printf "- The next at %s (%s after), and %d in the minute after the limit: %s.\n", ny(at[after]), minutes(at[after] - r1),
           count(r1, r1 + 60000, ""), goal("429: no burst after it", count(r1, r1 + 60000, "") <= 1)
    print ""

    wk = ev["wake", w]
    wl = firstAfter(wk, "live")
    print "**A sleep of 14 hours**, " ny(ev["sleep", w]) " to " ny(wk) " (Wednesday), the laptop's clock an hour fast after it:"
    spacingOk = 1
    prevLive = at[wl]
    for (i = wl + 1; i <= n && c < 3; i++) {
        if (kind[i] != "live") continue
        c++
        if (at[i] - prevLive < 100000 || at[i] - prevLive > 150000) spacingOk = 0
        steps = steps (c > 1 ? ", " : "") minutes(at[i] - prevLive)
        prevLive = at[i]
    }
    # libfaketime moves the monotonic clock with the wall clock, so the
    # program's timers see the sleep; on a laptop they do not, and the
    # watch's look at the clock every 5 minutes finds the refresh due.
    printf "- The first refresh %s after waking (at most 5 min on a laptop), %d daily bars for the new session with it: %s.\n",
           minutes(at[wl] - wk), count(wk, wk + H, "daily"), goal("sleep: the new session's levels at once", wl && at[wl] - wk <= 330000 && count(wk, wk + H, "daily") >= 10)
    printf "- The next refreshes %s apart, the schedule's spacing, no burst of those the sleep missed: %s.\n", steps, goal("sleep: no burst of missed refreshes", spacingOk)
    print ""

    c0 = ev["sync", w]
    for (a = 1; a <= alerts; a++)
        if (alertAt[a] >= c0 && day(alertAt[a]) == day(c0) && alertRepeated[a]) repeatedAfter++
    print "**The clock set back an hour** at " ny(c0) " (a time sync):"
    printf "- Daily-bar requests in the three hours after it: %d: %s.\n", count(c0, c0 + 3 * H, "daily"),
           goal("set-back: no second daily-bar request", count(c0, c0 + 3 * H, "daily") == 0)
    printf "- Alerts after it repeating the crossing before: %d: %s.\n", repeatedAfter,
           goal("set-back: no repeated alert", repeatedAfter == 0)
    prevAt = c0
    for (i = 1; i <= n; i++) {
        if (kind[i] != "live" || at[i] < c0 || at[i] >= c0 + 2 * H) continue
        if (at[i] - prevAt > longest) longest = at[i] - prevAt
        prevAt = at[i]
    }
    printf "- The longest wait between refreshes in the two hours after it: %s. libfaketime sets the monotonic clock back too, so every timer of the program waits the hour again; on a real machine the monotonic clock goes on and the schedule counts the requests the set-back puts in the future as just gone.\n",
           minutes(longest)
    print ""
}
