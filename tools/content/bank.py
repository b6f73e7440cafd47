#!/usr/bin/env python3
"""Builds the packaged question bank from its readable source, tools/content/bank.txt.

  bank.py            writes assets/Json/QuestionConfig.json and the question texts (text ids
                     1000 and up) of assets/Json/StrConfig.json, raising each table's version
                     when its rows change
  bank.py --check    only reads and checks the source; exits 1 on a problem

Source format (one item per line, "#" starts a comment line):

  [N Caption]              following questions are in category N (caption for readers only)
  Q en | zh | jp | kr      a question
  + text                   the right option (one text for all four languages, or four)
  - text                   a wrong option (three of them)
  S note                   where the fact comes from (kept in the table, never shown)
  M kind file [k=v ...]    media shown with the question: image, gif, video or sound; the
                           key=value words tell tools/assets/bank_media.py what to draw
  L seconds                answer time (default 10, 12 with media)

  T en {} | zh {} | jp {} | kr {}    a template: the rows below fill {} with their subject
  P text || text || ...              pool of options the template's rows draw wrong ones from
  R subject || right [|| wrong || wrong || wrong]
                           a question from the template; without wrongs they are drawn from
                           the pool. S, M and L lines after a row apply to it.
  E                        ends the template

Cells separated by " || " hold one text or four texts separated by " | ". In Korean texts a
particle written as 은/는, 이/가, 을/를 or 과/와 right after a subject is resolved by whether the
word before it ends in a consonant.

The right option's position comes from a fixed shuffle that puts it in each of the four
places equally often; wrong options keep their written order.
"""
import json
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SOURCE = os.path.join(HERE, "bank.txt")
LANGS = ("en", "zh", "jp", "kr")
KINDS = {"image": 2, "video": 3, "gif": 4, "sound": 5}
QUESTION_TEXT_BASE = 1000   # question i has text id 1000 + i
OPTION_TEXT_BASE = 2000     # its options 2000 + 4 (i - 1) + 1..4
SEED = 16


class SourceError(Exception):
    pass


def _korean_final(ch):
    """True/False for a Hangul syllable or digit ending in a consonant; None when unknown."""
    o = ord(ch)
    if 0xAC00 <= o <= 0xD7A3:
        return (o - 0xAC00) % 28 != 0
    if ch.isdigit():
        return ch in "013678"  # 영 일 삼 육 칠 팔
    return None


PARTICLES = {"은/는": ("은", "는"), "이/가": ("이", "가"), "을/를": ("을", "를"), "과/와": ("과", "와")}


def resolve_particles(text):
    for mark, (after_consonant, after_vowel) in PARTICLES.items():
        while mark in text:
            i = text.index(mark)
            j = i - 1
            while j >= 0 and text[j] in "'\"’”」)） ":
                j -= 1
            final = _korean_final(text[j]) if j >= 0 else None
            word = (after_consonant if final else after_vowel) if final is not None else \
                "%s(%s)" % (after_consonant, after_vowel)
            text = text[:i] + word + text[i + len(mark):]
    return text


def cell(text, where):
    parts = [p.strip() for p in text.split(" | ")]
    if len(parts) == 1:
        parts = parts * 4
    if len(parts) != 4 or any(not p for p in parts):
        raise SourceError("%s: want one text or four texts separated by ' | ': %r" % (where, text))
    return parts


def parse(path=SOURCE):
    questions = []
    category = None
    template = None
    pool = []
    current = None
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()

    def finish():
        nonlocal current
        if current is not None:
            questions.append(current)
            current = None

    for n, raw in enumerate(lines, 1):
        line = raw.strip()
        where = "%s:%d" % (os.path.basename(path), n)
        if not line or line.startswith("#"):
            continue
        tag, _, rest = line.partition(" ")
        rest = rest.strip()
        if line.startswith("["):
            finish()
            category = int(line[1:].split()[0].rstrip("]"))
        elif tag == "Q":
            finish()
            current = {"where": where, "type": category, "q": cell(rest, where), "right": None,
                       "wrong": [], "source": "", "media": None, "limit": None}
        elif tag == "+":
            current["right"] = cell(rest, where)
        elif tag == "-":
            current["wrong"].append(cell(rest, where))
        elif tag == "S":
            current["source"] = rest
        elif tag == "M":
            words = rest.split()
            if len(words) < 2 or words[0] not in KINDS:
                raise SourceError("%s: media wants KIND FILE, KIND one of %s" % (where, ", ".join(KINDS)))
            params = dict(w.split("=", 1) for w in words[2:])
            current["media"] = {"kind": words[0], "file": words[1], "params": params}
        elif tag == "L":
            current["limit"] = int(rest)
        elif tag == "T":
            finish()
            template = cell(rest, where)
            pool = []
        elif tag == "P":
            pool = [cell(c, where) for c in rest.split(" || ")]
        elif tag == "R":
            finish()
            if template is None:
                raise SourceError("%s: a row outside a template" % where)
            cells = [cell(c, where) for c in rest.split(" || ")]
            subject, right, wrong = cells[0], cells[1], cells[2:]
            q = [t.replace("{}", s) for t, s in zip(template, subject)]
            current = {"where": where, "type": category, "q": q, "right": right, "wrong": wrong,
                       "source": "", "media": None, "limit": None, "pool": list(pool)}
        elif tag == "E":
            finish()
            template = None
            pool = []
        else:
            raise SourceError("%s: unknown line %r" % (where, line))
    finish()

    rng = random.Random(SEED)
    for q in questions:
        q["q"][3] = resolve_particles(q["q"][3])
        if q["right"] is None:
            raise SourceError("%s: no right option" % q["where"])
        if not q["wrong"] and q.get("pool"):
            others = [p for p in q["pool"] if p[0] != q["right"][0]]
            if len(others) < 3:
                raise SourceError("%s: the pool holds fewer than three other options" % q["where"])
            q["wrong"] = rng.sample(others, 3)
        if len(q["wrong"]) != 3:
            raise SourceError("%s: want three wrong options, have %d" % (q["where"], len(q["wrong"])))
        if q["type"] is None:
            raise SourceError("%s: question before any [category]" % q["where"])
    return questions


def check(questions):
    problems = []
    seen = {lang: {} for lang in LANGS}
    for q in questions:
        for li, lang in enumerate(LANGS):
            text = q["q"][li]
            if text in seen[lang]:
                problems.append("%s: same %s text as %s: %s" % (q["where"], lang, seen[lang][text], text))
            seen[lang][text] = q["where"]
            options = [q["right"][li]] + [w[li] for w in q["wrong"]]
            if len(set(options)) != 4:
                problems.append("%s: an option repeats in %s: %s" % (q["where"], lang, options))
        if not q["source"]:
            problems.append("%s: no source note" % q["where"])
    return problems


def tables(questions):
    order = [p for p in range(4) for _ in range((len(questions) + 3) // 4)][:len(questions)]
    random.Random(SEED).shuffle(order)
    rows, texts = [], []
    for i, (q, answer) in enumerate(zip(questions, order), 1):
        options = list(q["wrong"])
        options.insert(answer, q["right"])
        option_ids = [OPTION_TEXT_BASE + 4 * (i - 1) + k for k in range(1, 5)]
        media = q["media"]
        rows.append({
            "answer": answer,
            "answerType": 0,
            "assetName": media["file"] if media else "",
            "id": i,
            "limited": q["limit"] or (12 if media else 10),
            "option1": option_ids[0], "option2": option_ids[1],
            "option3": option_ids[2], "option4": option_ids[3],
            "showtype": KINDS[media["kind"]] if media else 1,
            "textid": QUESTION_TEXT_BASE + i,
            "total": 100,
            "type": q["type"],
            "source": q["source"],
        })
        texts.append((QUESTION_TEXT_BASE + i, q["q"]))
        for oid, opt in zip(option_ids, options):
            texts.append((oid, opt))
    return rows, texts


def _write(path, doc):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
        f.write("\n")


def write(questions):
    rows, texts = tables(questions)
    qpath = os.path.join(ROOT, "assets", "Json", "QuestionConfig.json")
    spath = os.path.join(ROOT, "assets", "Json", "StrConfig.json")
    with open(qpath, encoding="utf-8") as f:
        qdoc = json.load(f)
    if qdoc["datas"] != rows:
        qdoc = {"version": str(int(qdoc["version"]) + 1), "datas": rows}
        _write(qpath, qdoc)
    with open(spath, encoding="utf-8") as f:
        sdoc = json.load(f)
    kept = [r for r in sdoc["datas"] if r["localId"] < QUESTION_TEXT_BASE]
    next_id = max(r["id"] for r in kept) + 1
    new = [{"id": next_id + k, "zh": t[1], "en": t[0], "jp": t[2], "kr": t[3], "localId": lid}
           for k, (lid, t) in enumerate(texts)]
    old = [r for r in sdoc["datas"] if r["localId"] >= QUESTION_TEXT_BASE]
    if old != new:
        sdoc["version"] = str(int(sdoc["version"]) + 1)
        sdoc["datas"] = kept + new
        _write(spath, sdoc)
    return len(rows)


def main(argv):
    try:
        questions = parse()
    except SourceError as e:
        sys.exit("bank: %s" % e)
    problems = check(questions)
    for p in problems:
        print("bank: " + p, file=sys.stderr)
    if problems:
        sys.exit(1)
    if argv[:1] == ["--check"]:
        print("bank: %d questions, no problem" % len(questions))
        return
    print("bank: wrote %d questions" % write(questions))


if __name__ == "__main__":
    main(sys.argv[1:])
