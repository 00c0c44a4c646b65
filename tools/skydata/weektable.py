"""The thirty built-in weeks: file id, first day, object count, and the objects each week is about.

Rows are in the instrument's week-menu order. "must" lists the provisional designations of the
catalogued objects the week's title or description names; each must be in its week."""

WEEKS = [
    # id, first day, objects, must contain
    ("primer-01", "2029-04-10", 43, ["2004 MN4"]),        # 99942 Apophis
    ("primer-02", "2015-10-27", 77, ["2015 TB145"]),
    ("primer-03", "2013-02-12", 71, ["2012 DA14"]),       # 367943 Duende
    ("primer-04", "2019-07-21", 80, ["2019 OK"]),
    ("primer-14", "2011-11-05", 77, ["2005 YU55"]),
    ("primer-18", "2017-04-16", 82, ["2014 JO25"]),
    ("primer-24", "1989-03-19", 31, ["1989 FC"]),         # 4581 Asclepius
    ("primer-07", "2021-03-18", 44, ["2001 FO32"]),
    ("primer-08", "2004-09-26", 44, ["1989 AC"]),         # 4179 Toutatis
    ("primer-19", "2002-06-11", 38, ["2002 MN"]),
    ("primer-25", "1991-01-15", 32, ["1991 BA"]),
    ("primer-26", "1994-12-05", 31, ["1994 XM1"]),
    ("primer-27", "2003-09-24", 58, ["2003 SQ222"]),
    ("primer-28", "2010-01-11", 58, ["2010 AL30"]),
    ("primer-23", "2022-10-01", 56, ["1996 GT"]),         # 65803 Didymos
    ("primer-17", "2017-10-09", 116, ["2012 TC4"]),
    ("primer-15", "2013-05-28", 50, ["1998 QE2"]),
    ("primer-16", "2015-01-23", 82, ["2004 BL86"]),
    ("primer-21", "1908-06-27", 33, []),
    ("primer-13", "1937-10-26", 33, ["1937 UB"]),         # 69230 Hermes
    ("primer-11", "1969-07-16", 26, []),
    ("primer-22", "1972-08-06", 38, []),
    ("primer-12", "1999-12-28", 30, []),
    ("primer-09", "2026-06-28", 29, []),
    ("primer-05", "2020-08-12", 42, []),
    ("primer-06", "2023-01-22", 42, []),
    ("primer-29", "2024-12-24", 38, []),
    ("primer-10", "1995-01-01", 28, []),
    ("primer-20", "2036-04-10", 27, []),
    ("primer-30", "2062-01-01", 24, []),
]
