// The pivot methods page: yesterday's open, high, low and close turned into
// the levels of one of the methods traders compare, shown as one column.

var methodNames = {
	tallowick: "Tallowick",
	traditional: "Traditional",
	classic: "Classic",
	fibonacci: "Fibonacci",
	woodie: "Woodie",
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
// read as the calculator reads its fields.
function pivotLevels(method, open, high, low, close) {
	var O = readPrice(open);
	var H = readPrice(high);
	var L = readPrice(low);
	var C = readPrice(close);
	if (isNaN(H) || isNaN(L) || isNaN(C))
		return {};
	var range = H - L;
	var P = (H + L + C) / 3;

	switch (method) {
	case "tallowick":
		var floor = floorLevels(H, L, C);
		return { R2: floor.G, R1: floor.E, SR: floor.K, P: floor.D, SS: floor.L,
			S1: floor.F, S2: floor.H, S3: floor.I };
	case "traditional":
		return floorTraderLevels(H, L, P, { R5: 4 * P + (H - 4 * L), R4: 3 * P + (H - 3 * L),
			S4: 3 * P - (3 * H - L), S5: 4 * P - (4 * H - L) });
	case "classic":
		return { R4: P + 3 * range, R3: P + 2 * range, R2: P + range, R1: 2 * P - L, P: P,
			S1: 2 * P - H, S2: P - range, S3: P - 2 * range, S4: P - 3 * range };
	case "fibonacci":
		return { R3: P + range, R2: P + 0.618 * range, R1: P + 0.382 * range, P: P,
			S1: P - 0.382 * range, S2: P - 0.618 * range, S3: P - range };
	case "woodie":
		var W = (H + L + 2 * C) / 4;
		return { R2: W + range, R1: 2 * W - L, P: W, S1: 2 * W - H, S2: W - range };
	case "camarilla":
		var reach = range * 1.1;
		return { R4: C + reach / 2, R3: C + reach / 4, R2: C + reach / 6, R1: C + reach / 12,
			P: P,
			S1: C - reach / 12, S2: C - reach / 6, S3: C - reach / 4, S4: C - reach / 2 };
	case "demark":
		if (isNaN(O))
			return {};
		var X = C < O ? H + 2 * L + C : C > O ? 2 * H + L + C : H + L + 2 * C;
		return { R1: X / 2 - L, P: X / 4, S1: X / 2 - H };
	case "cpr":
		// The range's two ends: the high-low midpoint, and the same distance
		// from the pivot on the other side. Which one is on top depends on
		// whether the close was above or below that midpoint.
		var B = (H + L) / 2;
		var T = 2 * P - B;
		return floorTraderLevels(H, L, P, { TC: Math.max(T, B), BC: Math.min(T, B) });
	}
	return {};
}

// The floor traders' pivot with three resistances and supports, which
// Traditional and the Central Pivot Range share, and the method's own
// levels added to them.
function floorTraderLevels(H, L, P, more) {
	var range = H - L;
	var levels = { R3: H + 2 * (P - L), R2: P + range, R1: 2 * P - L, P: P,
		S1: 2 * P - H, S2: P - range, S3: L - 2 * (H - P) };
	for (var key in more)
		levels[key] = more[key];
	return levels;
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

function showLevels() {
	var form = document.forms["methodsData"];
	var method = chosenMethod();
	var levels = pivotLevels(method, form.elements["O"].value, form.elements["H"].value,
		form.elements["L"].value, form.elements["C"].value);

	document.getElementById("methodName").firstChild.nodeValue = methodNames[method];
	var needsOpen = method == "demark" && isNaN(readPrice(form.elements["O"].value));
	document.getElementById("notice").style.visibility = needsOpen ? "visible" : "hidden";

	var column = document.getElementById("levels");
	while (column.rows.length > 0)
		column.deleteRow(0);
	for (var i = 0; i < levelOrder.length; ++i) {
		var key = levelOrder[i];
		if (!levels.hasOwnProperty(key))
			continue;
		var row = column.insertRow(-1);
		var label = row.insertCell(-1);
		label.className = "levelName";
		label.appendChild(document.createTextNode(levelLabels[key]));
		var value = row.insertCell(-1);
		value.id = key;
		value.className = "level";
		value.appendChild(document.createTextNode(format(levels[key])));
	}
	document.getElementById("cprWidth").textContent = rangeWidth(levels);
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

// Prices typed over the fetched ones no longer come from the fetched bar.
function pricesEdited(event) {
	if (event.target.name != "symbol")
		showSource("");
	showLevels();
}

// The calculator's quote request for the chosen period's bar; this page also
// takes the open, the answer's second cell, and the bar's last session, its
// first. Any failure marks all four prices.
function fetchPrices() {
	var form = document.forms["methodsData"];
	var fields = ["O", "H", "L", "C"];
	var period = chosenPeriod();
	var prices;
	var source = "";
	try {
		var cells = requestQuoteCells(form.elements["symbol"].value, period);
		prices = [cells[1].firstChild.nodeValue, cells[2].firstChild.nodeValue,
			cells[3].firstChild.nodeValue, cells[4].firstChild.nodeValue];
		if (cells[0].firstChild)
			source = periodSources[period] + cells[0].firstChild.nodeValue;
	} catch (e) {
		prices = ["INVALID", "INVALID", "INVALID", "INVALID"];
	}
	for (var i = 0; i < fields.length; ++i)
		form.elements[fields[i]].value = prices[i];
	showSource(source);
	showLevels();
}

// The period and session of the prices, as the line under the method names
// them ("Week ending 2026-03-06"); typed prices have no session, and the
// period chosen.
function shownSource() {
	var text = document.getElementById("priceSource").textContent;
	for (var period in periodSources) {
		if (text && text.indexOf(periodSources[period]) == 0)
			return { period: period, session: text.substring(periodSources[period].length) };
	}
	return { period: chosenPeriod(), session: "" };
}

// What the program exports, copies and prints: one row for each level shown,
// from the highest resistance down.
function levelSheet() {
	var symbol = document.forms["methodsData"].elements["symbol"].value.trim();
	var method = chosenMethod();
	var source = shownSource();
	var column = document.getElementById("levels");
	var rows = [];
	for (var i = 0; i < column.rows.length; ++i) {
		var cells = column.rows[i].cells;
		rows.push([symbol, periodNames[source.period], source.session, method, cells[1].id,
			cells[0].textContent, cells[1].textContent]);
	}
	return { title: (symbol ? symbol + " \u2014 " : "") + methodNames[method],
		session: document.getElementById("priceSource").textContent,
		header: ["symbol", "period", "session", "method", "level", "name", "value"], rows: rows };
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
