// The pivot methods page: yesterday's open, high, low and close turned into
// the levels of one of the methods traders compare, shown as one column.

var methodNames = {
	tallowick: "Tallowick",
	classic: "Classic",
	fibonacci: "Fibonacci",
	woodie: "Woodie",
	camarilla: "Camarilla",
	demark: "DeMark"
};

// Top to bottom as shown: highest resistance down to lowest support.
var levelOrder = ["R4", "R3", "R2", "R1", "SR", "P", "SS", "S1", "S2", "S3", "S4"];

var levelLabels = {
	R4: "Fourth Resistance",
	R3: "Third Resistance",
	R2: "Second Resistance",
	R1: "First Resistance",
	SR: "Sub-Resistance",
	P: "Pivot",
	SS: "Sub-Support",
	S1: "First Support",
	S2: "Second Support",
	S3: "Third Support",
	S4: "Fourth Support"
};

var methodStorageKey = "pivotMethod";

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
	case "classic":
		return { R3: H + 2 * (P - L), R2: P + range, R1: 2 * P - L, P: P,
			S1: 2 * P - H, S2: P - range, S3: L - 2 * (H - P) };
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
	}
	return {};
}

function chosenMethod() {
	return document.getElementById("method").value;
}

// The choice outlives the program in the engine's local storage. Where the
// storage is switched off, localStorage is null: the page then simply starts
// with its first method.
function rememberMethod() {
	try {
		localStorage.setItem(methodStorageKey, chosenMethod());
	} catch (e) {
	}
}

function restoreMethod() {
	var stored = null;
	try {
		stored = localStorage.getItem(methodStorageKey);
	} catch (e) {
	}
	if (stored && methodNames.hasOwnProperty(stored))
		document.getElementById("method").value = stored;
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
}

function chooseMethod() {
	rememberMethod();
	showLevels();
}

// The calculator's quote request; this page also takes the open, the
// answer's second cell. Any failure marks all four prices.
function fetchPrices() {
	var form = document.forms["methodsData"];
	var fields = ["O", "H", "L", "C"];
	var prices;
	try {
		var cells = requestQuoteCells(form.elements["symbol"].value);
		prices = [cells[1].firstChild.nodeValue, cells[2].firstChild.nodeValue,
			cells[3].firstChild.nodeValue, cells[4].firstChild.nodeValue];
	} catch (e) {
		prices = ["INVALID", "INVALID", "INVALID", "INVALID"];
	}
	for (var i = 0; i < fields.length; ++i)
		form.elements[fields[i]].value = prices[i];
	showLevels();
}

function initialize() {
	restoreMethod();
	showLevels();
}
