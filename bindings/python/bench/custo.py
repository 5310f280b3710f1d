"""The cost of a line through the Python module (scripts/bench-hosts): record 50 with
typed values, against the C host's same line. `python3 custo.py TABLES LINES` prints
"ns/linha N" and the last line."""
import datetime
import decimal
import sys
import time

import escriturador

tables, lines = sys.argv[1], int(sys.argv[2])
D = decimal.Decimal
r50 = ["07.351.962/0001-34", "647381200112", datetime.date(2013, 1, 3), "SP", 55, 1, 4521, 1101, "T",
       D("3412.50"), D("3250.00"), D("585.00"), 0, D("162.50"), D("18.00"), "N"]
with escriturador.Library().session(tables=tables) as s:
    s.registro("10", "14572338000122", "254128735108", "DOCERIA E CHOCOLATES", "CAMPOS DO JORDAO", "SP",
               "1236621845", datetime.date(2013, 1, 1), datetime.date(2013, 1, 31), 3, 3, 1)
    for _ in range(lines // 10):
        line = s.registro("50", *r50)
    start = time.process_time_ns()  # the process's CPU time
    for _ in range(lines):
        line = s.registro("50", *r50)
    print(f"ns/linha {(time.process_time_ns() - start) / lines:.1f}")
    print(line)
