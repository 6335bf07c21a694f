// The message page comes from the maker's web site. It is requested only
// once the calculator has loaded, so a slow or missing network never holds
// the page up, and it is refreshed hourly.
var makerSite = "https://www.tallowick.example";
var messageRefreshMs = 3600000;

function showMessages() {
	document.getElementById("ad_frame").src = makerSite + "/message.php";
	setTimeout(refreshMessage, messageRefreshMs);
}

function refreshMessage() {
	var frame = document.getElementById("ad_frame");
	frame.src = frame.src;
	setTimeout(refreshMessage, messageRefreshMs);
}

// Typing starts in the page's symbol box, over what it holds: when the page
// opens, and when the program brings its window back.
function focusSymbol() {
	var symbol = document.getElementById("symbol");
	symbol.focus();
	symbol.select();
}

// Enter in one of the form's fields runs what actions gives for the field's
// name, as the button beside it would; other fields keep Enter as it was.
function takeEnter(form, actions) {
	form.addEventListener("keydown", function (event) {
		var action = actions[event.target.name];
		if (event.keyCode != 13 || !action)
			return;
		event.preventDefault();
		action();
	}, false);
}

// The calculator's keys: Enter in the symbol box gets the prices, Enter in a
// price box calculates.
function startKeyboard() {
	takeEnter(document.forms["inputData"],
		{ symbol: populateStockFields, A: calculate, B: calculate, C: calculate });
	focusSymbol();
}

// Pivot levels of one stock from the previous day's high (A), low (B) and
// close (C). Every level derives from the pivot, so an input that does not
// parse leaves all nine outputs empty.

// Traders paste prices such as "1,234.5": only the first comma is dropped,
// and parseFloat ignores whatever follows the number. Most prices have no
// comma, and the level records read thousands of them.
function readPrice(text) {
	// Read already: the level records read each bar's prices once for all
	// the methods.
	if (typeof text == "number")
		return text;
	var price = String(text);
	return parseFloat(price.indexOf(",") < 0 ? price : price.replace(",", ""));
}

// The nine levels, named by the calculator's field letters. Each level comes
// from the unrounded ones before it, grouped exactly so: regrouping changes
// the last bit of some results and so their rounding.
function floorLevels(A, B, C) {
	var D = (A + B + C) / 3;
	var E = (2 * D) - B;
	var F = (2 * D) - A;
	var G = (D - F) + E;
	var H = D - (E - F);
	var I = (2 * H) - F;
	var J = G - C;
	var K = (D + E) / 2;
	var L = (D + F) / 2;
	return { D: D, E: E, F: F, G: G, H: H, I: I, J: J, K: K, L: L };
}

function calculate() {
	var form = document.forms["inputData"];
	var levels = floorLevels(readPrice(form.elements["A"].value),
		readPrice(form.elements["B"].value), readPrice(form.elements["C"].value));
	var order = ["D", "E", "F", "G", "H", "I", "J", "K", "L"];
	for (var i = 0; i < order.length; ++i)
		form.elements[order[i]].value = format(levels[order[i]], priceDecimals);
}

// A level as shown: to the instrument's decimals (three unless given, as
// for US stocks), rounded half up; empty when not a number.
function format(xx, decimals) {
	if (isNaN(xx))
		return "";
	var places = decimals === undefined ? 3 : decimals;
	var scale = Math.pow(10, places);
	// Math.round sends ties toward +Infinity (-1234.5 -> -1234). String()
	// writes a negative zero as "0", so small negatives show without a sign.
	var text = String(Math.round(xx * scale) / scale);
	// Tiny values are written with an exponent.
	if (text.indexOf("e") >= 0)
		text = (Math.round(xx * scale) / scale).toFixed(places);
	var parts = text.split(".");
	var fraction = parts.length < 2 ? "" : parts[1];
	while (fraction.length < places)
		fraction += "0";
	return places > 0 ? parts[0] + "." + fraction : parts[0];
}

// Yesterday's high, low and close for a symbol. The query service reads them
// off the quote site's price page for us and answers in XML; the tables
// store tells it how to read html.
var queryServiceHost = "query.tallowick.example";
var tablesStoreHost = "tables.tallowick.example";
var quoteSiteHost = "quotes.tallowick.example";

// The statement is sent already percent-encoded; only the symbol and the
// period of the bar (d, w or m; a day unless given) vary. withRecord asks
// for the level record too, where the program's quote source answers.
function quoteQueryUrl(symbol, period, withRecord) {
	return "http://" + queryServiceHost + "/v1/public/yql"
		+ "?q=select%20*%20from%20html%20where%20url%3D%22http%3A%2F%2F" + quoteSiteHost
		+ "%2Fq%2Fhp%3Fs%3D" + escape(symbol)
		+ "%26g%3D" + (period || "d") + "%22%20and%20xpath%3D'%2F%2Ftable%5B%40id%3D%22yfncsumtab%22%5D%2F%2Ftd%5B%40class%3D%22yfnc_tabledata1%22%5D'"
		+ "&format=xml"
		+ "&env=store%3A%2F%2F" + tablesStoreHost + "%2Falltableswithkeys"
		+ (withRecord ? "&record=1" : "");
}

// The answer for the symbol, an XML document. Waits for it, so fetches
// never overlap. Throws when the request fails or the answer is not XML;
// the HTTP status does not matter.
function requestQuote(symbol, period, withRecord) {
	var request = new XMLHttpRequest();
	request.open("GET", quoteQueryUrl(symbol, period, withRecord), false);
	request.send("");
	return request.responseXML;
}

// The decimals the answer's instrument is shown with, and what is said of
// its prices' unit; undefined (three decimals) and "" where it says none.
function answerDecimals(answer) {
	var decimals = parseInt(answer.documentElement.getAttribute("decimals"), 10);
	return isNaN(decimals) ? undefined : decimals;
}

function answerNote(answer) {
	return answer.documentElement.getAttribute("note") || "";
}

// How the answer's market cuts its sessions, where that needs saying.
function answerSessions(answer) {
	return answer.documentElement.getAttribute("sessions") || "";
}

// The decimals of the fetched prices' instrument, which the levels are
// shown with.
var priceDecimals;

// Fills A, B and C from the service, or "INVALID" in all three when anything
// fails, and says which session they are of: the answer's first cell, and
// in which unit where that needs saying. Prices are copied as given;
// calculate() parses them later, and writes the levels to the instrument's
// decimals.
function populateStockFields() {
	var form = document.forms["inputData"];
	var session = "";
	var note = "";
	var cut = "";
	try {
		var answer = requestQuote(form.elements["symbol"].value);
		var cells = answer.getElementsByTagName("p");
		form.elements["A"].value = cells[2].firstChild.nodeValue;
		form.elements["B"].value = cells[3].firstChild.nodeValue;
		form.elements["C"].value = cells[4].firstChild.nodeValue;
		if (cells[0].firstChild)
			session = cells[0].firstChild.nodeValue;
		priceDecimals = answerDecimals(answer);
		note = answerNote(answer);
		cut = answerSessions(answer);
	} catch (e) {
		form.elements["A"].value = "INVALID";
		form.elements["B"].value = "INVALID";
		form.elements["C"].value = "INVALID";
	}
	showSession(session, note);
	document.getElementById("priceSession").title = session ? cut : "";
}

// The session the calculator's prices are of, and their unit where it needs
// saying ("Prices of 2026-03-12, in pence (GBp)"), or nothing once they are
// not fetched ones.
function showSession(date, note) {
	document.getElementById("priceSession").textContent =
		date ? "Prices of " + date + (note ? ", " + note : "") : "";
}

// A price typed over a fetched one no longer comes from that session.
function priceTyped(event) {
	var name = event.target.name;
	if (name == "A" || name == "B" || name == "C")
		showSession("");
}
