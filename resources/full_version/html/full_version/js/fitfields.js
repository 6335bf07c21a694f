// Every text field shows its whole value. A value wider than its field is
// drawn in a font made smaller to fit, down to the smallest a price is read
// at; one that does not fit even then shows its start, and its tooltip holds
// the whole of it. The page's own scripts fill the fields; the fit follows
// every event that may have changed them.
(function () {
	var SMALLEST_PX = 9;
	// Glyphs are placed on whole device pixels, a little apart from where
	// the canvas measures them: the room kept for that.
	var SLACK_PX = 1;
	var ruler = null;

	function measure(text, style, size) {
		if (!ruler)
			ruler = document.createElement("canvas").getContext("2d");
		ruler.font = style.fontStyle + " " + style.fontWeight + " " + size + "px " + style.fontFamily;
		return ruler.measureText(text).width;
	}

	function room(input, style) {
		return input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - SLACK_PX;
	}

	function fit(input) {
		var width = input.clientWidth;
		if (input.fittedValue === input.value && input.fittedWidth === width)
			return;
		input.fittedValue = input.value;
		input.fittedWidth = width;
		input.style.fontSize = "";
		var style = getComputedStyle(input);
		var pageSize = parseFloat(style.fontSize);
		var space = room(input, style);
		var needed = measure(input.value, style, pageSize);
		if (needed <= space) {
			input.removeAttribute("title");
			return;
		}
		var size = Math.max(SMALLEST_PX, Math.floor(pageSize * space / needed * 10) / 10);
		while (size > SMALLEST_PX && measure(input.value, style, size) > space)
			size = Math.max(SMALLEST_PX, size - 0.1);
		input.style.fontSize = size + "px";
		if (measure(input.value, style, size) <= space)
			input.removeAttribute("title");
		else
			input.title = input.value;
	}

	function fitAll() {
		var inputs = document.querySelectorAll("input[type='text']");
		for (var i = 0; i < inputs.length; i++)
			fit(inputs[i]);
	}

	// A reset empties the form's fields after its event: they start over.
	function startOver(event) {
		var inputs = event.target.querySelectorAll("input[type='text']");
		for (var i = 0; i < inputs.length; i++) {
			inputs[i].style.fontSize = "";
			inputs[i].removeAttribute("title");
			inputs[i].fittedValue = "";
		}
	}

	// Listened to as they bubble up to the window: after the page's own
	// handlers have filled the fields. The page fills its fields on load,
	// in a handler that comes after this one: pageshow follows it.
	var events = ["pageshow", "click", "keyup", "input", "change"];
	for (var i = 0; i < events.length; i++)
		window.addEventListener(events[i], fitAll, false);
	window.addEventListener("reset", startOver, true);
})();
