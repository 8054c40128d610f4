#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/.

  python3 fuzz/make_corpus.py

Seeds are real records, the program's own layouts with typical answers, and
whole keyboard scripts of every dialogue and batch run with their files.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def record(**fields):
    """An 80-column record from {column: text}."""
    line = [" "] * 80
    for column, text in fields.items():
        start = int(column[1:]) - 1
        line[start:start + len(text)] = text
    return "".join(line)


P80 = [
    record(c1="KV0001", c7="*80*", c11="  1", c15="PINE CREEK RM 3", c45="35123156789N",
           c57="118330512345W", c70="012355", c76="B", c79="80"),
    record(c1="KV0002", c7="*80*", c11="  2", c15="SIERRA AZ MK", c45="34450000000N",
           c57="118000000000W", c70="-12.35", c76="R", c79="80"),
    record(c1="NY0003", c7="*80*", c11="  3", c15="EAST TIE", c45="40450000000N",
           c57="074000000000E", c70="001200", c76="M"),
    record(c7="*80*", c11=" 17", c15="FAR NORTH", c45="90000000000", c57="000000000000"),
]
P81 = [
    record(c1="CA0011", c7="*81*", c11=" 11", c15="CA FOUR", c45="2000000000", c55="00600000000",
           c66="0404", c70="012345", c76="B", c79="80"),
    record(c1="AK0012", c7="*81*", c11=" 12", c15="SKEW AXIS STATION", c45="0738749389",
           c55="00631556888", c66="5001", c70="045678", c76="R", c79=" 4"),
    record(c1="NV0013", c7="*81*", c11=" 13", c15="NEVADA C", c45="0500000000", c55="06000000000",
           c66="2702", c70="000100", c76="E"),
    record(c7="*81*", c11=" 99", c15="NO SUCH ZONE", c45="0100000000", c55="00100000000",
           c66="9999"),
]
P84 = [
    record(c1="KV0001", c7="*84*", c11="  1", c72=" -285"),
    record(c7="*84*", c11=" 11", c72="  605"),
    record(c7="*84*", c11=" 17", c72="-28.5"),
]
OTHER = [record(c7="*82*", c11="  7", c15="NOT A STATION RECORD")]

LAYOUTS = [
    ("(I2,1X,I2,1X,F8.5)", ["45 30 15.12345"]),
    ("(I3,1X,I2,1X,F8.5)", ["096 30 15.5"]),
    ("(I4,1X,I4,1X,I4)", ["404,2702,2703"]),
    ("(I1)", ["12"]),
    ("(A1)", ["yes"]),
    ("(A30)", ["STATION NAME THAT IS RATHER LONG"]),
    ("(A8)", ["GPS-1234"]),
    ("(F12.3)", ["1234567123"]),
    ("(F11.3)", ["1.5E2"]),
    ("(F8.5)", ["1.5-3"]),
    ("(F5.1)", [" -285"]),
    ("(F6.2)", ["-12.35"]),
    ("(F10.8)", ["0.9999"]),
    ("(A80)", [P80[0]]),
    ("(T45,I2,I2,F7.5,1X,I3,I2,F7.5,T69,A1)", [P80[0]]),
    ("(T45,F10.3,T55,F11.3,T66,I4)", [P81[0]]),
    ("(T11,I3,T15,A30,T70,F6.2,A1,T79,A2)", [P80[1]]),
    ("(T11,I3,T15,A30,T70,A4,A2,A1,T79,A2)", [P81[1]]),
    ("(I2.2,I2.2,I7.7)", ["45051512345"]),
    ("(I3.3,I2.2,I7.7)", ["096301512345"]),
    ("(T7,'*80*',T15,A30,T45,A11,T57,A12)", [P80[2]]),
    ("(1X,F11.3,1X,F11.3,2X,A4,2X,A1,I1,1X,I2,1X,F5.2,3X,F10.8)",
     ["  592551.834 1953991.376  CA 5  -0 17  6.02   0.99994854"]),
    ("(1X,A30,T34,I2,1X,I2,1X,F8.5,T49,I3.3,1X,I2.2,1X,F8.5,T67,F11.3,T79,F11.3,T91,A4,T96,A1,"
     "I1,1X,I2,1X,F5.2,T108,F10.8,T119,A7,T127,A6)", [" " * 132]),
    ("('0 FILE ALREADY EXIST, DO YOU WANT TO',/,'  WRITE OVER IT (Y/N) ',/,'  TYPE ANSWER  ',/)",
     ["", "", "", ""]),
    ("(1H1,/,/,T56,'EXPLANATION OF DATA',/,T35,'it''s')", ["1", "", ""]),
    ("('1',/,T50,'PRELIMINARY COORDINATE LISTING ',/,T59,'FOR ',A8,/,/)", ["", "", "G-12345"]),
    ("(T20,I5,T3,I2,3X,A)", ["  12345678901234567890"]),
]

KEYBOARDS = {
    "forward": ("1\nY\nN\n34 20 00.00000\n118 30 00.00000\nW\n0405\nN\nN\n", []),
    "forward_listing": ("1\nY\nY\nL\nSTATION ONE\n34 20 00.00000\n118 30 00.00000\nW\n0405,0404\n"
                        "Y\nSECOND\n45 30 15\n096 30 15.5\nE\n5001 2702 3101\nN\nN\n", []),
    "forward_write_over": ("1\nY\nY\nA\nN\nA\nY\nOVER\n90 00 00\n999 99 99.99999\ne\n0404\nn\nN\n",
                           ["old listing\n"]),
    "inverse": ("2\nY\nY\nL\nY\nR\nPOINT\n600000.0\n1950000.0\n0405\nY\nP2\n99999999999\n"
                "1E300\n0404,5001,2702\nN\nN\n", []),
    "inverse_records_only": ("2\nY\nN\nY\nR\n1234567123\n600000000\n0404\nN\nN\n", []),
    "batch_forward": ("1\nN\nA\nL\n0404,0405\n1\nG-12345\nN\n",
                      ["\n".join([P84[0], P80[0], P80[1], OTHER[0], P80[2], P80[3]]) + "\n"]),
    "batch_forward_faulty": ("1\nN\nX\nY\nA\nB\nY\n0404\n3\nT\nN\n",
                             ["\n".join([P80[0], P80[1][:48] + "X" + P80[1][49:], P80[2]]) + "\n",
                              "old\n"]),
    "batch_inverse": ("2\nN\nA\nB\nY\nY\nC\n2\nGPS-1234\nN\n",
                      ["\r\n".join([P80[0]] + P81 + P84 + OTHER), "old output\n"]),
    "batch_inverse_same_names": ("2\nN\nA\nA\nB\nY\nB\nC\n1\nX\nN\n",
                                 ["\n".join(P81[:2] + P84[1:2]) + "\n"]),
    "printer": ("3\nA\nY\n3\nZ\nN\n",
                ["1\n\n" + " VARNEMOOR\n" + "0 line\n" + "1\n" + " last\n"]),
    "menu": ("9\nY\nx\nY\n 1\ny\n\nN\n", []),
}


def write(target, name, text):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "w", newline="") as out:
        out.write(text)


def main():
    for i, (layout, lines) in enumerate(LAYOUTS):
        write("fuzz_layout", "seed-%02d" % i, layout + "\n" + "\n".join(lines))
    for i, rec in enumerate(P80 + P81 + P84 + OTHER):
        write("fuzz_records", "seed-%02d" % i, rec + "\n0404,5001,2702\n" + "\n".join(P84) + "\n")
    for name, (keyboard, files) in KEYBOARDS.items():
        text = keyboard.rstrip("\n")
        for content in files:
            text += "\n=====\n" + content
        write("fuzz_program", name, text)


if __name__ == "__main__":
    main()
