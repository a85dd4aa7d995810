// Editor page wiring: service calls, the message bar, the busy overlay, the preview and its
// tabs, live updates of the title and options, the make button, the warning box, the ping, the
// restored draft and its autosave, the about and terms dialog, printing and saving.
//
// The first section holds pure helpers (no page access, so Node tests can load them). Everything
// that touches the page is reached from start(), which the page calls once its constants TOKEN,
// EMBLEM and CREDIT are defined.

const PING_MS = 10000;
const DRAFT_MS = 800;
const TOAST_MS = 6000;
const TOAST_BUTTONS_MS = 15000;
const SCALE_MIN = 0.3;
const SCALE_MAX = 1.2;
const STAGE_PAD = 36; // the stage's inner spacing, both sides together
const BUSY_TEXT = "רגע...";
const ERROR_TEXT = "שגיאה";
const MAKE_FIRST = "✨ יצירת תשבץ";
const MAKE_AGAIN = "🔀 ערבוב מחדש";

// ---- Pure helpers ----

// The preview's scale for a sheet of w x h CSS pixels on a stage of the given inner size.
function previewScale(stageW, stageH, w, h) {
  const s = Math.min((stageW - STAGE_PAD) / w, (stageH - STAGE_PAD) / h);
  if (Number.isNaN(s)) return SCALE_MIN;
  return Math.min(SCALE_MAX, Math.max(SCALE_MIN, s));
}

// The message of a failed call: the reply's trimmed text, or a general word when it is empty.
function failureText(body) {
  const text = String(body == null ? "" : body).trim();
  return text === "" ? ERROR_TEXT : text;
}

// How long the message bar stays, with and without buttons.
function toastDelay(buttons) {
  return buttons && buttons.length > 0 ? TOAST_BUTTONS_MS : TOAST_MS;
}

// The draft record of the page's fields.
function draftRecord(title, words, showLen, solution) {
  return { title, words, showLen, solution };
}

// The field values a stored draft gives back: texts (empty when missing), and check boxes that
// stay ticked unless the draft says exactly false.
function draftFields(draft) {
  const d = draft !== null && typeof draft === "object" ? draft : {};
  return {
    title: typeof d.title === "string" ? d.title : "",
    words: typeof d.words === "string" ? d.words : "",
    showLen: d.showLen !== false,
    solution: d.solution !== false,
  };
}

// The warning box's text: the notes joined by single spaces ("" hides the box).
function warnText(notes) {
  return notes.join(" ");
}

// The save overlay's text for a kind of file.
function savingText(kind) {
  return kind === "pdf" ? "יוצרים PDF..." : "יוצרים קובץ Word...";
}

// The maker's web address, taken from the end of the credit text ("... · host").
function makerAddress(credit) {
  const host = String(credit).split("·").pop().trim();
  return /^[A-Za-z0-9.-]+$/.test(host) ? "https://" + host + "/" : "";
}

// ---- Service calls ----

// POSTs a JSON body to a path of this page's origin with the token; resolves to the reply's
// JSON, or fails with the service's text ("שגיאה" when empty) or the browser's own message.
async function call(path, body) {
  const res = await fetch(path, {
    method: "POST",
    headers: { "X-Token": TOKEN, "Content-Type": "application/json" },
    body: JSON.stringify(body == null ? {} : body),
  });
  if (res.ok) return res.json();
  throw new Error(failureText(await res.text()));
}

// ---- The page ----

let puzzle = null;
let view = "puzzle";
let accepted = false;
let aboutFirst = false; // the dialog is open in first-run mode
let toastTimer = null;
let saveTimer = null;

function $(id) {
  return document.getElementById(id);
}

function toast(text, bad, buttons) {
  $("toastText").textContent = text;
  const box = $("toastBtns");
  box.replaceChildren();
  for (const b of buttons || []) {
    const btn = document.createElement("button");
    btn.type = "button";
    btn.className = b.gold ? "btn btn--gold" : "btn";
    btn.textContent = b.text;
    btn.addEventListener("click", b.run);
    box.appendChild(btn);
  }
  $("toast").classList.toggle("toast--bad", Boolean(bad));
  $("toast").hidden = false;
  clearTimeout(toastTimer);
  toastTimer = setTimeout(hideToast, toastDelay(buttons));
}

function hideToast() {
  clearTimeout(toastTimer);
  toastTimer = null;
  $("toast").hidden = true;
}

function busy(on, text) {
  $("busyText").textContent = text || BUSY_TEXT;
  $("busy").hidden = !on;
}

function draw() {
  if (!puzzle) return;
  $("empty").hidden = true;
  $("tabs").hidden = false;
  $("tAnswers").hidden = false;
  const stage = $("stage");
  const old = stage.querySelector(".paper");
  if (old) old.remove();
  const paper = document.createElement("div");
  paper.className = "paper";
  const sheet = drawSheet(puzzle, view === "answers", EMBLEM, CREDIT);
  paper.appendChild(sheet);
  stage.appendChild(paper);
  fitSheet(sheet);
  fit();
}

function fit() {
  const stage = $("stage");
  const paper = stage.querySelector(".paper");
  if (!paper) return;
  const sheet = paper.firstElementChild;
  const w = sheet.offsetWidth;
  const h = sheet.offsetHeight;
  const scale = previewScale(stage.clientWidth, stage.clientHeight, w, h);
  paper.style.width = w * scale + "px";
  paper.style.height = h * scale + "px";
  sheet.style.transformOrigin = "top right";
  sheet.style.transform = "scale(" + scale + ")";
}

function setView(v) {
  view = v;
  $("tPuzzle").setAttribute("aria-selected", v === "puzzle" ? "true" : "false");
  $("tAnswers").setAttribute("aria-selected", v === "answers" ? "true" : "false");
  $("tPuzzle").tabIndex = v === "puzzle" ? 0 : -1;
  $("tAnswers").tabIndex = v === "answers" ? 0 : -1;
  draw();
}

function showWarn(notes) {
  const text = warnText(notes);
  $("warn").textContent = text;
  $("warn").hidden = text === "";
}

function updateCount() {
  $("count").textContent = countText($("words").value);
}

function fields() {
  return { title: $("title").value, showLen: $("showLen").checked, solution: $("solution").checked };
}

// The make button: read, lay out, number and show. A build without two usable lines only
// shows the notes; the earlier puzzle stays.
function build() {
  const made = makePuzzle($("words").value, fields());
  if (!made.puzzle) {
    showWarn(made.notes);
    return;
  }
  puzzle = made.puzzle;
  showWarn(made.notes);
  $("make").textContent = MAKE_AGAIN;
  for (const id of ["print", "pdf", "docx"]) $(id).disabled = false;
  draw();
}

// ---- Draft and terms ----

function saveDraft() {
  clearTimeout(saveTimer);
  saveTimer = setTimeout(() => {
    saveTimer = null;
    const f = fields();
    call("/api/draft", draftRecord(f.title, $("words").value, f.showLen, f.solution)).catch(() => {});
  }, DRAFT_MS);
}

function restoreDraft(draft) {
  const f = draftFields(draft);
  $("title").value = f.title;
  $("words").value = f.words;
  $("showLen").checked = f.showLen;
  $("solution").checked = f.solution;
  updateCount();
}

function aboutOpen() {
  return !$("about").hidden;
}

function openAbout(first) {
  aboutFirst = Boolean(first);
  $("agreeRow").hidden = !first;
  $("start").hidden = !first;
  $("aboutX").hidden = Boolean(first);
  $("start").disabled = !$("agree").checked;
  for (const id of ["app", "sig", "toast"]) $(id).inert = true;
  $("about").hidden = false;
  (first ? $("agree") : $("aboutX")).focus();
}

// The first-run dialog stays until the terms are accepted. Opened with "?" it always closes:
// without the agreement row there would be no way out of it (the state call may have failed,
// leaving the terms unknown).
function closeAbout() {
  if (!accepted && aboutFirst) return false;
  $("about").hidden = true;
  for (const id of ["app", "sig", "toast"]) $(id).inert = false;
  return true;
}

function accept() {
  call("/api/accept").then(
    () => {
      accepted = true;
      closeAbout();
      $("title").focus();
    },
    () => {},
  );
}

// ---- Printing and saving ----

function printPuzzle() {
  if (!puzzle) return;
  call("/api/print", puzzle).then(
    (r) => {
      const win = window.open(r.url, "print", "width=900,height=1000");
      if (!win) toast("החלון של ההדפסה לא נפתח.", true);
    },
    (e) => toast(e.message, true),
  );
}

function openPath(path) {
  call("/api/open", path === undefined ? {} : { path }).catch(() => {});
}

// One save at a time: the overlay stops the mouse, and this check stops a second save from the
// keyboard (Enter on the still-focused button) while the first is running. Only saves raise the
// overlay, so it being up means a save is running.
function saveAs(kind) {
  if (!puzzle || !$("busy").hidden) return;
  busy(true, savingText(kind));
  call("/api/" + kind, puzzle).then(
    (r) => {
      busy(false);
      toast("נשמר: " + r.name, false, [
        { text: "פתיחת הקובץ", gold: true, run: () => openPath(r.path) },
        { text: "פתיחת התיקייה", run: () => openPath() },
      ]);
    },
    (e) => {
      busy(false);
      toast(e.message, true);
    },
  );
}

// ---- Start-up ----

function start() {
  $("title").addEventListener("input", () => {
    if (puzzle) {
      puzzle.title = $("title").value.trim();
      draw();
    }
    saveDraft();
  });
  $("showLen").addEventListener("change", () => {
    if (puzzle) {
      puzzle.showLen = $("showLen").checked;
      draw();
    }
    saveDraft();
  });
  $("solution").addEventListener("change", () => {
    if (puzzle) puzzle.solution = $("solution").checked;
    saveDraft();
  });
  $("words").addEventListener("input", () => {
    updateCount();
    saveDraft();
  });
  $("make").addEventListener("click", build);

  $("tPuzzle").addEventListener("click", () => setView("puzzle"));
  $("tAnswers").addEventListener("click", () => setView("answers"));
  $("tabs").addEventListener("keydown", (e) => {
    if (e.key !== "ArrowLeft" && e.key !== "ArrowRight") return;
    const next = view === "puzzle" ? "answers" : "puzzle";
    setView(next);
    $(next === "puzzle" ? "tPuzzle" : "tAnswers").focus();
    e.preventDefault();
  });
  window.addEventListener("resize", fit);

  $("toastX").addEventListener("click", hideToast);

  $("aboutBtn").addEventListener("click", () => openAbout(false));
  $("aboutX").addEventListener("click", () => {
    if (closeAbout()) $("aboutBtn").focus();
  });
  $("about").addEventListener("click", (e) => {
    if (e.target === $("about") && closeAbout()) $("aboutBtn").focus();
  });
  $("agree").addEventListener("change", () => {
    $("start").disabled = !$("agree").checked;
  });
  $("start").addEventListener("click", accept);
  document.addEventListener("keydown", (e) => {
    if (e.key !== "Escape") return;
    if (aboutOpen()) {
      if (!closeAbout()) return;
      $("aboutBtn").focus();
    }
    hideToast();
  });

  $("print").addEventListener("click", printPuzzle);
  $("pdf").addEventListener("click", () => saveAs("pdf"));
  $("docx").addEventListener("click", () => saveAs("docx"));
  $("folder").addEventListener("click", () => openPath());

  const maker = makerAddress(CREDIT);
  if (maker) $("sigLink").href = maker;

  call("/api/state").then(
    (r) => {
      accepted = r.accepted === true;
      if (r.draft != null) restoreDraft(r.draft);
      if (!accepted) openAbout(true);
    },
    () => {},
  );

  setInterval(() => call("/api/ping").catch(() => {}), PING_MS);
}
