// The pivot methods page: yesterday's open, high, low and close turned into
// the levels of one of the methods traders compare, shown as one column.

var methodNames = {
	tallowick: "Tallowick",
	traditional: "Traditional",
	classic: "Classic",
	fibonacci: "Fibonacci",
	woodie: "Woodie",
	"woodie-open": "Woodie, today's open",
	camarilla: "Camarilla",
	demark: "DeMark",
	cpr: "Central Pivot Range"
};

// Top to bottom as shown: highest resistance down to lowest support.
var levelOrder = ["R5", "R4", "R3", "R2", "R1", "SR", "TC", "P", "BC", "SS", "S1", "S2", "S3", "S4",
	"S5"];

var levelLabels = {
	R5: "Fifth Resistance",
	R4: "Fourth Resistance",
	R3: "Third Resistance",
	R2: "Second Resistance",
	R1: "First Resistance",
	SR: "Sub-Resistance",
	TC: "Top Central Pivot",
	P: "Pivot",
	BC: "Bottom Central Pivot",
	SS: "Sub-Support",
	S1: "First Support",
	S2: "Second Support",
	S3: "Third Support",
	S4: "Fourth Support",
	S5: "Fifth Support"
};

// The periods a bar can span, as the quote request names them, and how the
// page says where the fetched prices come from.
var periodSources = {
	d: "Day of ",
	w: "Week ending ",
	m: "Month ending "
};

// What the record line calls one and several of a period's sessions.
var periodSessions = {
	d: ["day", "days"],
	w: ["week", "weeks"],
	m: ["month", "months"]
};

// The level record that came with the fetched prices: the line naming it,
// and each method's levels' shares reached and held, by method and level
// key; null while the prices shown are not fetched ones, or came without.
var shownRecord = null;

// Where the session, week or month opened, as the case line says it:
// against the bar before and the method's pivot, by the record's class;
// and what the line counts.
var openCases = {
	d: {
		"above-high": "Opened above yesterday's high",
		upper: "Opened between the pivot and yesterday's high",
		lower: "Opened between yesterday's low and the pivot",
		"below-low": "Opened below yesterday's low",
		counted: "sessions"
	},
	w: {
		"above-high": "Opened above last week's high",
		upper: "Opened between the pivot and last week's high",
		lower: "Opened between last week's low and the pivot",
		"below-low": "Opened below last week's low",
		counted: "weeks"
	},
	m: {
		"above-high": "Opened above last month's high",
		upper: "Opened between the pivot and last month's high",
		lower: "Opened between last month's low and the pivot",
		"below-low": "Opened below last month's low",
		counted: "months"
	}
};

// Fewer sessions of today's class than this say little: their figures
// still show, marked.
var fewSessions = 20;

// The periods as exported rows name them.
var periodNames = {
	d: "day",
	w: "week",
	m: "month"
};

// Each choice's key in the engine's local storage.
var storageKeys = {
	method: "pivotMethod",
	period: "pivotPeriod"
};

// The levels a method defines, unrounded, keyed as in levelOrder; an empty
// object when a price the method needs does not read as a number. Prices are
// read as the calculator reads its fields. The first four are the session's
// before; sessionOpen is the open of the session the levels are for, which
// only "woodie-open" takes.
function pivotLevels(method, open, high, low, close, sessionOpen) {
	var H = readPrice(high);
	var L = readPrice(low);
	var C = readPrice(close);
	if (!drawable(H, L, C) || !levelFormulas.hasOwnProperty(method))
		return {};
	return levelFormulas[method](readPrice(open), H, L, C, readPrice(sessionOpen));
}

// Whether a bar's high, low and close, as read, are numbers: every method
// needs all three.
function drawable(H, L, C) {
	return !(isNaN(H) || isNaN(L) || isNaN(C));
}

// pivotLevels() of each method from the prices as read, the high, low and
// close numbers: the open O of the session before and the session's own S
// may not be. The level records call these straight, thousands of times,
// with each bar's prices read once for all the methods.
var levelFormulas = {
	tallowick: function (O, H, L, C, S) {
		var floor = floorLevels(H, L, C);
		return { R2: floor.G, R1: floor.E, SR: floor.K, P: floor.D, SS: floor.L,
			S1: floor.F, S2: floor.H, S3: floor.I };
	},
	traditional: function (O, H, L, C, S) {
		var P = (H + L + C) / 3;
		var levels = floorTraderLevels(H, L, P);
		levels.R5 = 4 * P + (H - 4 * L);
		levels.R4 = 3 * P + (H - 3 * L);
		levels.S4 = 3 * P - (3 * H - L);
		levels.S5 = 4 * P - (4 * H - L);
		return levels;
	},
	classic: function (O, H, L, C, S) {
		var range = H - L;
		var P = (H + L + C) / 3;
		return { R4: P + 3 * range, R3: P + 2 * range, R2: P + range, R1: 2 * P - L, P: P,
			S1: 2 * P - H, S2: P - range, S3: P - 2 * range, S4: P - 3 * range };
	},
	fibonacci: function (O, H, L, C, S) {
		var range = H - L;
		var P = (H + L + C) / 3;
		return { R3: P + range, R2: P + 0.618 * range, R1: P + 0.382 * range, P: P,
			S1: P - 0.382 * range, S2: P - 0.618 * range, S3: P - range };
	},
	woodie: function (O, H, L, C, S) {
		return woodieLevels(H, L, (H + L + 2 * C) / 4);
	},
	"woodie-open": function (O, H, L, C, S) {
		return isNaN(S) ? {} : woodieLevels(H, L, (H + L + 2 * S) / 4);
	},
	camarilla: function (O, H, L, C, S) {
		var reach = (H - L) * 1.1;
		return { R4: C + reach / 2, R3: C + reach / 4, R2: C + reach / 6, R1: C + reach / 12,
			P: (H + L + C) / 3,
			S1: C - reach / 12, S2: C - reach / 6, S3: C - reach / 4, S4: C - reach / 2 };
	},
	demark: function (O, H, L, C, S) {
		if (isNaN(O))
			return {};
		var X = C < O ? H + 2 * L + C : C > O ? 2 * H + L + C : H + L + 2 * C;
		return { R1: X / 2 - L, P: X / 4, S1: X / 2 - H };
	},
	cpr: function (O, H, L, C, S) {
		// The range's two ends: the high-low midpoint, and the same distance
		// from the pivot on the other side. Which one is on top depends on
		// whether the close was above or below that midpoint.
		var P = (H + L + C) / 3;
		var B = (H + L) / 2;
		var T = 2 * P - B;
		var central = floorTraderLevels(H, L, P);
		central.TC = Math.max(T, B);
		central.BC = Math.min(T, B);
		return central;
	}
};

// The floor traders' pivot with three resistances and supports, which
// Traditional and the Central Pivot Range share; each adds its own levels
// one by one, as the level records call this thousands of times and walking
// an object's keys costs more than all the arithmetic.
function floorTraderLevels(H, L, P) {
	var range = H - L;
	return { R3: H + 2 * (P - L), R2: P + range, R1: 2 * P - L, P: P,
		S1: 2 * P - H, S2: P - range, S3: L - 2 * (H - P) };
}

// Whether the method's levels wait for the open of the session they are for.
function needsSessionOpen(method) {
	return method == "woodie-open";
}

// Woodie's levels from its pivot W, four a side as the charting platforms
// draw them: the third and fourth as Traditional's third, then a range on.
function woodieLevels(H, L, W) {
	var range = H - L;
	var R3 = H + 2 * (W - L);
	var S3 = L - 2 * (H - W);
	return { R4: R3 + range, R3: R3, R2: W + range, R1: 2 * W - L, P: W,
		S1: 2 * W - H, S2: W - range, S3: S3, S4: S3 - range };
}

// How wide the central pivot range is against the pivot, in percent with two
// decimals, as "CPR width 0.67%"; empty for the methods that have no such range.
function rangeWidth(levels) {
	var width = (levels.TC - levels.BC) / levels.P * 100;
	return isFinite(width) ? "CPR width " + width.toFixed(2) + "%" : "";
}

function chosenMethod() {
	return document.getElementById("method").value;
}

function chosenPeriod() {
	return document.getElementById("period").value;
}

// The choices of the lists outlive the program in the engine's local
// storage. Where the storage is switched off, localStorage is null: the page
// then simply starts with each list's first entry.
function rememberChoice(id) {
	try {
		localStorage.setItem(storageKeys[id], document.getElementById(id).value);
	} catch (e) {
	}
}

function restoreChoice(id, known) {
	var stored = null;
	try {
		stored = localStorage.getItem(storageKeys[id]);
	} catch (e) {
	}
	if (stored && known.hasOwnProperty(stored))
		document.getElementById(id).value = stored;
}

// The open of the session, week or month after the fetched bar, once it has
// opened; empty before, and for typed prices.
function sessionOpen() {
	return shownRecord && shownRecord.open || "";
}

function showLevels() {
	var form = document.forms["methodsData"];
	var method = chosenMethod();
	var levels = pivotLevels(method, form.elements["O"].value, form.elements["H"].value,
		form.elements["L"].value, form.elements["C"].value, sessionOpen());

	document.getElementById("methodName").firstChild.nodeValue = methodNames[method];
	var missing = missingOpen(method, form.elements["O"].value);
	var record = shownRecord && shownRecord.methods[method];
	var given = givenOf(method);
	showNotice(missing, record ? shownRecord.line : "", given ? caseLine(given) : "");

	var column = document.getElementById("levels");
	while (column.rows.length > 0)
		column.deleteRow(0);
	column.className = given ? "recorded given" : record ? "recorded" : "";
	if (record) {
		var head = addCells(column.insertRow(-1), "recordHead",
			["", "", "Reached", "Held"].concat(given ? ["Given the open"] : []));
		head[0].appendChild(chartLink());
		if (given)
			head[4].colSpan = 2;
	}
	for (var i = 0; i < levelOrder.length; ++i) {
		var key = levelOrder[i];
		if (!levels.hasOwnProperty(key))
			continue;
		var row = column.insertRow(-1);
		// Six columns fit the frame with the levels' keys for names.
		addCells(row, "levelName", [given ? key : levelLabels[key]])[0].title = levelLabels[key];
		addCells(row, "level", [format(levels[key], priceDecimals)])[0].id = key;
		if (record)
			addCells(row, "share", [percent(record[key], "reached"), percent(record[key], "held")]);
		if (given) {
			addCells(row, given.sessions < fewSessions ? "share givenShare few" : "share givenShare",
				[percent(record[key], "givenReached"), percent(record[key], "givenHeld")]);
		}
	}
	document.getElementById("cprWidth").textContent = rangeWidth(levels);
	// The hint gives its line to the case line, so that the column fits.
	document.getElementById("headingHint").style.display = given ? "none" : "";
}

// Where the coming session, week or month opened for the method and how
// many of the record's opened so, once it has opened; nothing before, or
// for typed prices.
function givenOf(method) {
	return shownRecord && shownRecord.given ? shownRecord.given[method] : undefined;
}

// What the notice says the method lacks: yesterday's open for DeMark, the
// session's own for Woodie's; empty when it lacks nothing.
function missingOpen(method, open) {
	if (method == "demark" && isNaN(readPrice(open)))
		return "DeMark needs yesterday's open.";
	if (needsSessionOpen(method) && !sessionOpen())
		return "Woodie, today's open waits for the open.";
	return "";
}

// "Opened above yesterday's high (31 of 250 sessions)", "Opened above last
// week's high (8 of 52 weeks)", and few marked.
function caseLine(given) {
	var cases = openCases[shownSource().period];
	return cases[given.opened] + " (" + given.sessions + " of " + shownRecord.sessions
		+ " " + cases.counted + (given.sessions < fewSessions ? ", few" : "") + ")";
}

// The link to the level chart, over the level names beside the record's
// headings: a line of its own would push the page's foot out of the frame.
function chartLink() {
	var link = document.createElement("a");
	link.id = "chartLink";
	link.href = "http://none.none/level_chart";
	link.appendChild(document.createTextNode("Chart"));
	return link;
}

// Cells of the texts, of the class, added to the row; they are returned.
function addCells(row, className, texts) {
	var cells = [];
	for (var i = 0; i < texts.length; ++i) {
		var cell = row.insertCell(-1);
		cell.className = className;
		cell.appendChild(document.createTextNode(texts[i]));
		cells.push(cell);
	}
	return cells;
}

// "51.2%", or nothing where the record has no such share.
function percent(shares, which) {
	return shares && shares[which] ? shares[which] + "%" : "";
}

// The line under the prices' source says what the method lacks, or else
// names the record the columns come from, and the line under it where
// today opened. The notice keeps its place while hidden, so that the
// levels never jump.
function showNotice(missing, recordLine, openCase) {
	var notice = document.getElementById("notice");
	if (missing)
		notice.textContent = missing;
	notice.style.visibility = missing ? "visible" : "hidden";
	notice.style.display = recordLine && !missing ? "none" : "";
	document.getElementById("recordLine").textContent = missing ? "" : recordLine;
	var caseText = document.getElementById("caseLine");
	caseText.textContent = missing ? "" : openCase;
	caseText.style.display = caseText.textContent ? "block" : "none";
}

// The record element of a quote answer, or null where it has none.
function readRecord(answer, period) {
	var element = answer.getElementsByTagName("record")[0];
	if (!element)
		return null;
	var sessions = element.getAttribute("sessions");
	var record = {
		line: "Record of " + sessions + " " + periodSessions[period][sessions == "1" ? 0 : 1] + ", "
			+ element.getAttribute("first") + " to " + element.getAttribute("last"),
		sessions: sessions,
		open: element.getAttribute("open"),
		methods: {},
		given: {}
	};
	var methods = element.getElementsByTagName("method");
	for (var i = 0; i < methods.length; ++i) {
		var key = methods[i].getAttribute("key");
		var levels = {};
		var shares = methods[i].getElementsByTagName("level");
		for (var j = 0; j < shares.length; ++j) {
			levels[shares[j].getAttribute("key")] = { reached: shares[j].getAttribute("reached"),
				held: shares[j].getAttribute("held"), givenReached: shares[j].getAttribute("givenReached"),
				givenHeld: shares[j].getAttribute("givenHeld") };
		}
		record.methods[key] = levels;
		if (methods[i].getAttribute("opened")) {
			record.given[key] = { opened: methods[i].getAttribute("opened"),
				sessions: Number(methods[i].getAttribute("given")) };
		}
	}
	return record;
}

function chooseMethod() {
	rememberChoice("method");
	showLevels();
}

function choosePeriod() {
	rememberChoice("period");
}

// Which bar the prices come from, or nothing once they are not fetched ones.
function showSource(text) {
	document.getElementById("priceSource").textContent = text;
}

// Prices typed over the fetched ones no longer come from the fetched bar,
// nor have its record. The lists say they changed too, and change neither.
function pricesEdited(event) {
	if (["O", "H", "L", "C"].indexOf(event.target.name) >= 0) {
		showSource("");
		shownRecord = null;
	}
	showLevels();
}

// The calculator's quote request for the chosen period's bar, with the
// level record; this page also takes the open, the answer's second cell,
// and the bar's last session, its first. Any failure marks all four prices.
function fetchPrices() {
	var form = document.forms["methodsData"];
	var fields = ["O", "H", "L", "C"];
	var period = chosenPeriod();
	var prices;
	var source = "";
	var cut = "";
	shownRecord = null;
	try {
		var answer = requestQuote(form.elements["symbol"].value, period, true);
		var cells = answer.getElementsByTagName("p");
		prices = [cells[1].firstChild.nodeValue, cells[2].firstChild.nodeValue,
			cells[3].firstChild.nodeValue, cells[4].firstChild.nodeValue];
		if (cells[0].firstChild)
			source = periodSources[period] + cells[0].firstChild.nodeValue;
		var note = answerNote(answer);
		if (source && note)
			source += ", " + note;
		priceDecimals = answerDecimals(answer);
		cut = answerSessions(answer);
		shownRecord = readRecord(answer, period);
	} catch (e) {
		prices = ["INVALID", "INVALID", "INVALID", "INVALID"];
	}
	for (var i = 0; i < fields.length; ++i)
		form.elements[fields[i]].value = prices[i];
	showSource(source);
	document.getElementById("priceSource").title = source ? cut : "";
	showLevels();
}

// The period and session of the prices, as the line under the method names
// them ("Week ending 2026-03-06", with ", in pence (GBp)" where the unit
// needs saying); typed prices have no session, and the period chosen.
function shownSource() {
	var text = document.getElementById("priceSource").textContent;
	for (var period in periodSources) {
		if (text && text.indexOf(periodSources[period]) == 0)
			return { period: period, session: text.substring(periodSources[period].length).split(",")[0] };
	}
	return { period: chosenPeriod(), session: "" };
}

// What the program exports, copies and prints: one row for each level shown,
// from the highest resistance down, with its record where the page shows
// one, in the columns of the command line's --levels.
function levelSheet() {
	var symbol = document.forms["methodsData"].elements["symbol"].value.trim();
	var method = chosenMethod();
	var source = shownSource();
	var record = shownRecord && shownRecord.methods[method];
	var given = givenOf(method);
	var header = ["symbol", "period", "session", "method", "level", "name", "value"];
	if (record)
		header = header.concat(["reached", "held", "sessions"]);
	if (given)
		header = header.concat(["open_class", "given_sessions", "given_reached", "given_held"]);
	var rows = [];
	var levels = document.querySelectorAll("#levels td.level");
	for (var i = 0; i < levels.length; ++i) {
		var key = levels[i].id;
		var row = [symbol, periodNames[source.period], source.session, method, key, levelLabels[key],
			levels[i].textContent];
		if (record) {
			var shares = record[key] || {};
			row = row.concat([shares.reached || "", shares.held || "", shownRecord.sessions]);
		}
		if (given) {
			row = row.concat([given.opened, String(given.sessions), shares.givenReached || "",
				shares.givenHeld || ""]);
		}
		rows.push(row);
	}
	return { title: (symbol ? symbol + " \u2014 " : "") + methodNames[method],
		session: document.getElementById("priceSource").textContent
			+ (given ? "; " + document.getElementById("caseLine").textContent : ""),
		header: header, rows: rows };
}

function initialize() {
	restoreChoice("method", methodNames);
	restoreChoice("period", periodSources);
	showLevels();
	// The levels follow the prices as they are typed: only the symbol box
	// has something for Enter to do.
	takeEnter(document.forms["methodsData"], { symbol: fetchPrices });
	focusSymbol();
}
