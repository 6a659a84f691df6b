#!/usr/bin/env python3
"""Runs the benchmarks with a baseline several times, in turn, and writes their ratio table.

Every program below runs RUNS times (five unless --runs says more); the rounds take the programs
one after the other, so that a slow moment of the machine falls on all of them alike. Before each
run the one-minute load is read. The table gives, for each figure, its minimum, median and maximum
over the runs, the goal it is held to where it has one, and the loads the runs met.

    bench/report.py BUILD_DIR [--runs N] [--only REGEX] [--out FILE]
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

# (program, filter, [(benchmark name regex, counter, what it is, goal or None, growth group or None)])
# A goal "<= x" holds when the median is at most x; a growth group lists a cost per unit at
# several sizes, which holds when the largest size's median is not above the smallest's by more
# than a quarter.
SUITE = [
    ("bench_edoc_nfe_tx2", "BM_TX2CargaDeNotas/", [
        (r"/125/", "x_sqlite", "NF-e text of 125 invoices / plain read", None, None),
        (r"/500/", "x_sqlite", "NF-e text of 500 invoices / plain read", 3.0, None),
        (r"/2000/", "x_sqlite", "NF-e text of 2 000 invoices / plain read", None, None),
        (r"/125/", "us_nota", "NF-e text, µs per invoice at 125", None, "nfe"),
        (r"/500/", "us_nota", "NF-e text, µs per invoice at 500", None, "nfe"),
        (r"/2000/", "us_nota", "NF-e text, µs per invoice at 2 000", None, "nfe"),
    ]),
    ("bench_db", "BM_OpenAndWalk|BM_ApplyCachedUpdates", [
        (r"BM_OpenAndWalk", "x_sqlite", "dataset open and walk of 100 000 rows / kept raw read", 1.5, None),
        (r"BM_OpenAndWalk", "B_row", "bytes a fetched row holds in the dataset", None, None),
        (r"BM_ApplyCachedUpdates", "x_sqlite", "10 000 cached updates / raw updates", 2.0, None),
    ]),
    ("bench_slipengine", "Cnab400", [
        (r"Remessa.*/10000/", "x_stream", "CNAB400 write of 10 000 titles / plain stream write", None, None),
        (r"Remessa.*/100000/", "x_stream", "CNAB400 write of 100 000 titles / plain stream write", 3.0, None),
        (r"Remessa.*/300000/", "x_stream", "CNAB400 write of 300 000 titles / plain stream write", None, None),
        (r"Retorno.*/10000/", "x_stream", "CNAB400 read of 10 000 titles / plain stream read", None, None),
        (r"Retorno.*/100000/", "x_stream", "CNAB400 read of 100 000 titles / plain stream read", 3.0, None),
        (r"Retorno.*/300000/", "x_stream", "CNAB400 read of 300 000 titles / plain stream read", None, None),
        (r"Remessa.*/10000/", "us_titulo", "CNAB400 write, µs per title at 10 000", None, "cnab-w"),
        (r"Remessa.*/100000/", "us_titulo", "CNAB400 write, µs per title at 100 000", None, "cnab-w"),
        (r"Remessa.*/300000/", "us_titulo", "CNAB400 write, µs per title at 300 000", None, "cnab-w"),
        (r"Retorno.*/10000/", "us_titulo", "CNAB400 read, µs per title at 10 000", None, "cnab-r"),
        (r"Retorno.*/100000/", "us_titulo", "CNAB400 read, µs per title at 100 000", None, "cnab-r"),
        (r"Retorno.*/300000/", "us_titulo", "CNAB400 read, µs per title at 300 000", None, "cnab-r"),
    ]),
    ("bench_oracle", "PrimaryKeySelect/texts:0/open:0|ThreeTableJoin|GroupBySum|Insert100k", [
        (r"PrimaryKeySelect", "ratio", "primary-key SELECT / raw SQLite (CPU time)", 1.10, None),
        (r"ThreeTableJoin", "ratio", "3-table join of 10 000 rows / raw SQLite (CPU time)", None, None),
        (r"GroupBySum", "ratio", "GROUP BY SUM over 100 000 rows / raw SQLite (CPU time)", None, None),
        (r"Insert100k", "ratio", "100 000 INSERTs / raw SQLite (CPU time)", None, None),
    ]),
    ("bench_stations", "ServerPrimaryKeySelect", [
        (r".", "x_libpq", "primary-key SELECT on the PostgreSQL server / raw libpq, same statement", 1.20, None),
        (r".", "x_prepared", "primary-key SELECT on the PostgreSQL server / raw libpq, prepared once", None, None),
    ]),
    ("bench_stations_lista", "ServerListFirstScreen", [
        (r".", "x_libpq", "MDF-e list first screen, 10 000 manifests, PostgreSQL server / raw libpq of its rows", 1.20, None),
    ]),
    ("bench_stations_send", ".", [
        (r"Sending/stations:1/", "manifests_s", "manifests sent and authorised a second, 1 station, embedded file", None, None),
        (r"Sending/stations:4/", "manifests_s", "manifests sent and authorised a second, 4 stations at once, embedded file", None, None),
        (r"Sending/stations:16/", "manifests_s", "manifests sent and authorised a second, 16 stations at once, embedded file", None, None),
        (r"Sending/stations:16/", "failed", "manifests left unsent of 16 stations at once, embedded file", None, None),
        (r"OnServer/stations:1/", "manifests_s", "manifests sent and authorised a second, 1 station, server database", None, None),
        (r"OnServer/stations:4/", "manifests_s", "manifests sent and authorised a second, 4 stations at once, server database", None, None),
        (r"OnServer/stations:16/", "manifests_s", "manifests sent and authorised a second, 16 stations at once, server database", None, None),
        (r"OnServer/stations:16/", "failed", "manifests left unsent of 16 stations at once, server database", None, None),
    ]),
    ("bench_mdfe", "BM_ListFirstScreen/", [
        (r"/10000/", "x_sqlite", "MDF-e list first screen, 10 000 manifests / plain read of its rows", 3.0, None),
        (r"/100000/", "x_sqlite", "MDF-e list first screen, 100 000 manifests / plain read of its rows", None, None),
        (r"/1000000/", "x_sqlite", "MDF-e list first screen, 1 000 000 manifests / plain read of its rows", 3.0, None),
        (r"/10000/", "x_shown", "MDF-e list first screen, 10 000 manifests / plain read of the rows it paints", None, None),
        (r"/1000000/", "x_shown", "MDF-e list first screen, 1 000 000 manifests / plain read of the rows it paints", None, None),
        (r"/10000/", "screen_us", "MDF-e list first screen, µs at 10 000", None, "list"),
        (r"/100000/", "screen_us", "MDF-e list first screen, µs at 100 000", None, "list"),
        (r"/1000000/", "screen_us", "MDF-e list first screen, µs at 1 000 000", None, "list"),
        (r"/10000/", "held_B_row", "bytes a listed row holds, 10 000 manifests", None, None),
        (r"/1000000/", "held_B_row", "bytes a listed row holds, 1 000 000 manifests", None, None),
        (r"/10000/", "peak_B_row", "resident peak per listed row, 10 000 manifests", None, None),
        (r"/1000000/", "peak_B_row", "resident peak per listed row, 1 000 000 manifests", None, None),
    ]),
    ("bench_mdfe_editor", "BM_EditorAbre", [
        (r".", "x_sqlite", "record editor shown on a manifest of 500 documents / plain read of its rows", None, None),
    ]),
    ("bench_mdfe_importacao", ".", [
        (r".", "x_sqlite", "load of 2 000 invoices imported into a manifest / plain inserts of its rows", None, None),
    ]),
    ("bench_trafegus", ".", [
        (r".", "x_sqlite", "Trafegus trip document / plain read", 3.0, None),
    ]),
    ("bench_roteirizador", ".", [
        (r".", "x_sqlite_pedido", "Ravex routing return / plain calls and inserts with their log rows, committed order by order", 2.0, None),
        (r".", "x_sqlite", "Ravex routing return / the same plain calls and inserts committed once per route", None, None),
    ]),
    ("bench_edoc", ".", [
        (r"BM_GetIdaEVolta", "x_libcurl", "Manager GET round trip / plain libcurl", None, None),
        (r"BM_PostFormulario", "x_libcurl", "Manager form POST round trip / plain libcurl", None, None),
    ]),
    ("bench_integrations", ".", [
        (r"BM_RestPostJson", "x_libcurl", "REST JSON POST / plain libcurl", None, None),
        (r"BM_IdHTTPPostJson", "x_libcurl", "Indy JSON POST / plain libcurl", None, None),
    ]),
    ("bench_edoc_tx2", "BM_TX2MilManifestos/", [
        (r".", "x_sqlite", "TX2 of 1 000 manifests / plain read", None, None),
    ]),
    ("bench_edoc_nfce_tx2", ".", [
        (r".", "x_sqlite", "NFC-e text of a 200-item coupon / plain read", None, None),
    ]),
    ("bench_slipengine", "BM_CodigoELinha", [
        (r".", "x_texto", "bar code and typeable line of 1 000 000 titles / digits as text", None, None),
    ]),
    ("bench_boleto", ".", [
        (r".", "x_sqlite", "slip selection and filling of 20 000 titles / plain read", None, None),
    ]),
    ("bench_boleto_geracao", ".", [
        (r"/20/", "x_pdf", "slip generation of 20 titles / the engine's PDFs alone", None, None),
        (r"/200/", "x_pdf", "slip generation of 200 titles / the engine's PDFs alone", None, None),
        (r"/2000/", "x_pdf", "slip generation of 2 000 titles / the engine's PDFs alone", None, None),
        (r"/20/", "ms_titulo", "slip generation, ms per title at 20", None, "slips"),
        (r"/200/", "ms_titulo", "slip generation, ms per title at 200", None, "slips"),
        (r"/2000/", "ms_titulo", "slip generation, ms per title at 2 000", None, "slips"),
    ]),
    ("bench_slipengine_boleto", ".", [
        (r".", "x_cairo", "1 000 slips to one PDF / cairo drawing the same", None, None),
    ]),
    ("bench_startup", ".", [
        (r".", "x_probe", "host start-up / the host with the probe module", None, None),
    ]),
    ("bench_safetrace", ".", [
        (r".", "x_sqlite", "traceability document of 40 orders of 250 boxes / plain read", None, None),
    ]),
    ("bench_viagem_soap", ".", [
        (r".", "x_puro", "trip document 40 x 3 x 30 and its envelope / plain read and pugixml", None, None),
    ]),
    ("bench_edoc_nfce_envio", ".", [
        (r".", "x_plano", "20-item coupon sent and logged / plain libcurl and SQLite writes", None, None),
    ]),
    ("bench_edoc_expedicao", ".", [
        (r".", "x_stream", "expedition file of 1 000 boxes / the same bytes by hand", None, None),
    ]),
    ("bench_printing", ".", [
        (r"Receipt", "ratio", "delivery receipt of a 500-item invoice / cairo drawing the same", None, None),
        (r"Docx", "ratio", "200 records of a .docx model / unzipping and zipping the same file", None, None),
    ]),
    ("bench_report", "AgainstDirectCairo", [
        (r"FiftyInvoices", "ratio", "50 invoices from a template / cairo drawing the same", None, None),
        (r"Report500Pages", "ratio", "500-page report to PDF / the same texts onto cairo", None, None),
    ]),
    ("bench_oracle_functions", ".", [
        (r".", "ratio", "select of 20 000 rows with the text functions / SQLite's own functions", None, None),
        (r".", "x_plain", "the same / a plain read without functions", None, None),
    ]),
]


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def run(build, program, flt):
    """The counters of each benchmark of one run, by name; None when it failed."""
    exe = os.path.join(build, "bench", program)
    if not os.access(exe, os.X_OK):
        return None
    # the results go to a file of their own: some programs print lines of their own on stdout
    with tempfile.NamedTemporaryFile(suffix=".json") as f:
        subprocess.run([exe, "--benchmark_filter=" + flt, "--benchmark_out=" + f.name, "--benchmark_out_format=json"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            out = json.load(open(f.name))
        except ValueError:
            return None
    found = {}
    for b in out.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        found[b["name"]] = b
    return found


def fmt(x):
    if x >= 100:
        return "%.0f" % x
    if x >= 10:
        return "%.1f" % x
    return "%.2f" % x


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--only", default="")
    ap.add_argument("--out", default="")
    a = ap.parse_args()
    runs = max(5, a.runs)
    suite = [s for s in SUITE if not a.only or re.search(a.only, s[0])]
    values = {}  # (program, filter, index) -> [value per run]
    loads = {}
    started = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())
    for r in range(runs):
        for program, flt, figures in suite:
            l = load()
            loads.setdefault(program, []).append(l)
            found = run(a.build, program, flt) or {}
            for i, (name, counter, _, _, _) in enumerate(figures):
                for bname, b in found.items():
                    if re.search(name, bname) and counter in b:
                        values.setdefault((program, flt, i), []).append(float(b[counter]))
                        break
            print("run %d/%d %-24s load %.1f" % (r + 1, runs, program, l), file=sys.stderr, flush=True)
    all_loads = [l for ls in loads.values() for l in ls]
    lines = ["Made by `./dev bench --report` (bench/report.py) on %s: %d runs of each program, taken in turn; "
             "one-minute load %s–%s (median %s) on %d cores." % (
                 started, runs, fmt(min(all_loads)), fmt(max(all_loads)), fmt(statistics.median(all_loads)),
                 os.cpu_count()), "",
             "| figure | program | min | median | max | goal | load |", "|---|---|---|---|---|---|---|"]
    growth = {}
    for program, flt, figures in suite:
        ls = loads.get(program, [0])
        for i, (_, counter, what, goal, group) in enumerate(figures):
            v = values.get((program, flt, i), [])
            if not v:
                lines.append("| %s (`%s`) | `%s` | – | – | – | failed | |" % (what, counter, program))
                continue
            med = statistics.median(v)
            verdict = ""
            if goal is not None:
                verdict = "≤ %s: %s" % (fmt(goal), "holds" if med <= goal else "fails")
            if group:
                growth.setdefault(group, []).append(med)
            lines.append("| %s (`%s`, %d runs) | `%s` | %s | %s | %s | %s | %s–%s |" % (
                what, counter, len(v), program, fmt(min(v)), fmt(med), fmt(max(v)), verdict, fmt(min(ls)), fmt(max(ls))))
    if growth:
        lines += ["", "Cost per unit from the smallest to the largest size (medians; flat or falling holds "
                  "when the largest is at most 1.25 times the smallest):", ""]
        for group, meds in growth.items():
            ok = meds[-1] <= meds[0] * 1.25
            lines.append("- %s: %s — %s" % (group, " → ".join(fmt(m) for m in meds), "holds" if ok else "fails"))
    text = "\n".join(lines) + "\n"
    if a.out:
        with open(a.out, "w") as f:
            f.write(text)
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
