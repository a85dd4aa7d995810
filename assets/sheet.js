// The printed A4 sheet, shared by the editor's preview and the print page.
// drawSheet(p, answers, emblem, credit) builds the sheet of a puzzle record as a detached element:
// the puzzle sheet (grid with square numbers and the clue lists) or, with answers set, the solution
// sheet (grid with letters, no clues). fitSheet(sheet) shrinks the clue text of a sheet that is
// already in the document until the clues clear the footer. Every text goes in as plain text.

function drawSheet(p, answers, emblem, credit) {
  var grid = p.grid || [];
  var nums = p.nums || [];
  var R = grid.length;
  var C = R ? (grid[0] || []).length : 0;
  // Square size in mm: the grid must leave room for the clues on a puzzle sheet.
  var s = Math.min(11, 176 / C, (answers ? 205 : 128) / R);

  function el(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  var sheet = el("div", "sheet");
  sheet.appendChild(el("div", "sheet__frame"));
  sheet.appendChild(el("h1", "sheet__title", (answers ? "פתרון: " : "") + (p.title ? p.title : "תשבץ")));
  var across = p.across || [];
  var down = p.down || [];
  sheet.appendChild(el("p", "sheet__sub", answers ? "התשבץ המלא"
    : (across.length + down.length) + " הגדרות · מאוזן ומאונך"));

  var cw = el("div", "cw");
  cw.setAttribute("style", "grid-template-columns:repeat(" + C + "," + s + "mm);grid-auto-rows:" + s + "mm");
  var letterSize = (s * 0.55).toFixed(2) + "mm";
  var numSize = Math.max(2, Math.min(3, s * 0.27)).toFixed(2) + "mm";
  for (var r = 0; r < R; r++) {
    var row = grid[r] || [];
    var numRow = nums[r] || [];
    for (var c = 0; c < C; c++) {
      var letter = row[c];
      var on = typeof letter === "string" && letter !== "";
      var sq = el("span", "cw__sq" + (on ? " on" : "") + (on && answers ? " ans" : ""));
      if (on && answers) {
        sq.textContent = letter;
        sq.setAttribute("style", "font-size:" + letterSize);
      }
      var n = numRow[c];
      if (n) {
        var b = el("b", "", String(n));
        b.setAttribute("style", "font-size:" + numSize);
        sq.appendChild(b);
      }
      cw.appendChild(sq);
    }
  }
  sheet.appendChild(cw);

  if (!answers) {
    var box = el("div", "clues");
    [["מאוזן", across], ["מאונך", down]].forEach(function (col) {
      var div = el("div");
      div.appendChild(el("h2", "", col[0]));
      col[1].forEach(function (clue) {
        var line = el("p");
        line.appendChild(el("b", "", clue.num + "."));
        var text = el("span", "", clue.text + " ");
        if (p.showLen && clue.len) text.appendChild(el("i", "", "(" + clue.len + ")"));
        line.appendChild(text);
        div.appendChild(line);
      });
      box.appendChild(div);
    });
    sheet.appendChild(box);
  }

  var foot = el("div", "sheet__foot");
  var img = el("img");
  img.src = emblem;
  img.alt = "";
  foot.appendChild(img);
  foot.appendChild(el("span", "", credit));
  sheet.appendChild(foot);
  return sheet;
}

function fitSheet(sheet) {
  var box = sheet.querySelector(".clues");
  var foot = sheet.querySelector(".sheet__foot");
  if (!box || !foot) return;
  var size = 4.1;
  box.style.setProperty("--cf", "4.1mm");
  // Reading the offsets makes the browser lay the sheet out again after every change.
  while (size > 2.6 && box.offsetTop + box.offsetHeight > foot.offsetTop - 6) {
    size -= 0.1;
    box.style.setProperty("--cf", size.toFixed(2) + "mm");
  }
}
