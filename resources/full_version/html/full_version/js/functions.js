// The message page comes from the maker's web site. It is requested only
// once the calculator has loaded, so a slow or missing network never holds
// the page up, and it is refreshed hourly.
var makerSite = "http://www.tallowick.example";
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

// Pivot levels of one stock from the previous day's high (A), low (B) and
// close (C). Every level derives from the pivot, so an input that does not
// parse leaves all nine outputs empty.

// Traders paste prices such as "1,234.5": only the first comma is dropped,
// and parseFloat ignores whatever follows the number.
function readPrice(field) {
	return parseFloat(field.value.replace(",", ""));
}

function calculate() {
	var form = document.forms["inputData"];
	var A = readPrice(form.elements["A"]);
	var B = readPrice(form.elements["B"]);
	var C = readPrice(form.elements["C"]);

	// Each level from the unrounded ones before it, grouped exactly so:
	// regrouping changes the last bit of some results and so their rounding.
	var D = (A + B + C) / 3;
	var E = (2 * D) - B;
	var F = (2 * D) - A;
	var G = (D - F) + E;
	var H = D - (E - F);
	var I = (2 * H) - F;
	var J = G - C;
	var K = (D + E) / 2;
	var L = (D + F) / 2;

	form.elements["D"].value = format(D);
	form.elements["E"].value = format(E);
	form.elements["F"].value = format(F);
	form.elements["G"].value = format(G);
	form.elements["H"].value = format(H);
	form.elements["I"].value = format(I);
	form.elements["J"].value = format(J);
	form.elements["K"].value = format(K);
	form.elements["L"].value = format(L);
}

// A level as shown: three decimals, rounded half up; empty when not a number.
function format(xx) {
	if (isNaN(xx))
		return "";
	// Math.round sends ties toward +Infinity (-1234.5 -> -1234). String()
	// writes a negative zero as "0", so small negatives show without a sign.
	var text = String(Math.round(xx * 1000) / 1000);
	var parts = text.split(".");
	if (parts.length < 2)
		return text + ".000";
	if (parts[1].length == 1)
		return text + "00";
	if (parts[1].length == 2)
		return text + "0";
	return text;
}
