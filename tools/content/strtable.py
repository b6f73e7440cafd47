#!/usr/bin/env python3
"""Edits the text table assets/Json/StrConfig.json in place, keeping its layout.

  strtable.py set LOCALID EN ZH JP KR   adds the text (or replaces the one with that id)
  strtable.py swap A B                  exchanges the texts of two ids
  strtable.py bump                      raises the table's version so clients fetch it again

Rows are keyed by localId (the id the screens ask for); the row id runs on from the last one.
"""
import json
import os
import sys

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Json",
                    "StrConfig.json")
LANGS = ("en", "zh", "jp", "kr")


def load():
    with open(PATH, encoding="utf-8") as f:
        return json.load(f)


def save(doc):
    with open(PATH, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
        f.write("\n")


def by_local(doc, local_id):
    for row in doc["datas"]:
        if row["localId"] == local_id:
            return row
    return None


def main(argv):
    doc = load()
    if argv[:1] == ["set"] and len(argv) == 6:
        local_id = int(argv[1])
        row = by_local(doc, local_id)
        if row is None:
            row = {"id": max(r["id"] for r in doc["datas"]) + 1, "localId": local_id}
            doc["datas"].append(row)
        for lang, text in zip(LANGS, argv[2:]):
            row[lang] = text
        # keep the key order of the other rows
        doc["datas"][doc["datas"].index(row)] = {k: row[k] for k in ("id", "zh", "en", "jp", "kr", "localId")}
    elif argv[:1] == ["swap"] and len(argv) == 3:
        a, b = by_local(doc, int(argv[1])), by_local(doc, int(argv[2]))
        if a is None or b is None:
            sys.exit("strtable: no such id")
        for lang in LANGS:
            a[lang], b[lang] = b[lang], a[lang]
    elif argv == ["bump"]:
        doc["version"] = str(int(doc["version"]) + 1)
    else:
        sys.exit(__doc__)
    save(doc)


if __name__ == "__main__":
    main(sys.argv[1:])
