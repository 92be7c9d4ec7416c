# Reads a dataset file with Python's own csv or json module and prints what it
# holds, one line per record (csv) or per value (json), every text as
# json.dumps gives it, so that the test compares plain ASCII lines.
#   readback.py csv <delimiter code point> <file>
#   readback.py json <file>
import csv
import json
import sys


class Pairs(list):
    """An object's members in file order, repeats kept."""


def main():
    if sys.argv[1] == "csv":
        delimiter = chr(int(sys.argv[2]))
        with open(sys.argv[3], newline="", encoding="utf-8", errors="surrogateescape") as f:
            for row in csv.reader(f, delimiter=delimiter, strict=True):
                print("\t".join(json.dumps(v) for v in row))
        return
    with open(sys.argv[2], encoding="utf-8") as f:
        doc = json.load(f, object_pairs_hook=Pairs)

    def walk(path, v):
        if isinstance(v, Pairs):
            if not v:
                print(path + "\t{}")
            for k, x in v:
                walk(path + "/" + k, x)
        elif isinstance(v, list):
            if not v:
                print(path + "\t[]")
            for i, x in enumerate(v):
                walk(path + "/" + str(i), x)
        else:
            print(path + "\t" + json.dumps(v))

    walk("", doc)


main()
