// Hebrew word lists for the page tests, made reproducibly from a seeded random source.
"use strict";

// Common Hebrew words of many lengths, as a user would type them (final forms included).
const POOL = (
  "שופר סוכה לולב אתרוג הדס ערבה מנורה חנוכייה סביבון לביבה מגילה רעשן מצה הגדה אפיקומן " +
  "ביכורים תורה ירושלים כותל תפילה ברכה שבת חלה יין נרות קידוש הבדלה בשמים טלית תפילין " +
  "מזוזה ספר מחברת עיפרון מחק סרגל תיק כיסא שולחן חלון דלת מפתח מטבח מקרר תנור כביסה " +
  "גינה פרח עץ עלה שורש ענף פרי ירק תפוח בננה ענבים רימון תאנה זית תמר חיטה שעורה " +
  "כלב חתול סוס פרה כבש עז תרנגול ציפור דג נמלה דבורה פרפר אריה נמר פיל קוף ג'ירפה " +
  "שמש ירח כוכב ענן גשם שלג רוח ים נהר הר גבעה מדבר יער אגם מעיין באר חוף אי " +
  "אבא אמא אח אחות סבא סבתא דוד דודה בן בת משפחה חבר שכן מורה תלמיד רופא נהג טבח " +
  "אדום כחול ירוק צהוב לבן שחור ורוד סגול כתום חום אפור זהב כסף נחושת ברזל " +
  "שלום תודה בבקשה בוקר ערב לילה צהריים אתמול מחר היום שבוע חודש שנה עולם " +
  "מחשב טלפון מסך מקלדת עכבר תוכנה אינטרנט רדיו טלוויזיה מצלמה שעון משקפיים " +
  "אוניברסיטה התעמלות התלהבות השתלמות הזדמנות התנדבות התקדמות"
).split(" ");

const ALEPHBET = Array.from("אבגדהוזחטיכלמנסעפצקרשת");

// A words box text of n distinct lines, mostly real words, some made of random letters (which
// rarely cross), some of two words, from the given random source.
function wordsText(random, n) {
  const lines = [];
  const seen = new Set();
  while (lines.length < n) {
    const roll = random();
    let answer;
    if (roll < 0.75) {
      answer = POOL[Math.floor(random() * POOL.length)];
    } else if (roll < 0.9) {
      answer = POOL[Math.floor(random() * POOL.length)] + " " + POOL[Math.floor(random() * POOL.length)];
    } else {
      const len = 2 + Math.floor(random() * 9);
      answer = Array.from({ length: len }, () => ALEPHBET[Math.floor(random() * ALEPHBET.length)]).join("");
    }
    const key = answer.replace(/[^א-ת]/g, "").replace(/[ךםןףץ]/g, (f) => "כמנפצ"["ךםןףץ".indexOf(f)]);
    if (key.length < 2 || seen.has(key)) continue;
    seen.add(key);
    lines.push(`${answer} - הגדרה ${lines.length + 1}`);
  }
  return lines.join("\n");
}

// A word entry straight from its letters (already in base form), as the reader makes them.
function word(letters, clue = "הגדרה") {
  return { letters: Array.from(letters), clue, len: String(Array.from(letters).length), show: letters };
}

module.exports = { POOL, ALEPHBET, wordsText, word };
