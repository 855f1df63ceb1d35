#!/usr/bin/env python3
"""Judges a Google Benchmark JSON file against targets; prints one TARGET line a target and exits
1 when any is missed, its benchmark is missing or it stopped with an error.

usage: judge.py RESULTS.json 'BENCHMARK FIGURE OP LIMIT' ...

BENCHMARK is the benchmark's name with its arguments (BM_HeldMemory/1000000), without the
/iterations:N and /real_time Google Benchmark adds. A benchmark run several times (Repetitions)
is judged by the median of its runs. FIGURE is one of
  wall       wall-clock time an iteration; LIMIT with its unit: 20ms, 1us, 1s
  frames/s   items a second of wall-clock time (the benchmark uses real time)
  a counter  the benchmark's own counter by name (p99_ms, bytes_per_sample), LIMIT a plain number
OP is one of < <= >= == . CPU time's figure is printed beside the wall-clock one."""
import json
import operator
import re
import sys

OPS = {"<": operator.lt, "<=": operator.le, ">=": operator.ge, "==": operator.eq}
SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def plain_name(name):
    return re.sub(r"/(iterations:\d+|repeats:\d+|real_time)", "", name)


def seconds(value, unit):
    return value * SECONDS[unit]


def judge(bench, figure, op, limit):
    """(text of the figure, met) for one target."""
    unit = bench.get("time_unit", "ns")
    if figure == "wall":
        number, limit_unit = re.fullmatch(r"([\d.]+)(ns|us|ms|s)", limit).groups()
        wall = seconds(bench["real_time"], unit)
        cpu = seconds(bench["cpu_time"], unit)
        shown = f"{wall / SECONDS[limit_unit]:.4g}{limit_unit} (CPU {cpu / SECONDS[limit_unit]:.4g}{limit_unit})"
        return shown, OPS[op](wall, float(number) * SECONDS[limit_unit])
    if figure == "frames/s":
        rate = bench["items_per_second"]
        cpu_rate = rate * bench["real_time"] / bench["cpu_time"]
        return f"{rate:,.0f} (CPU {cpu_rate:,.0f})", OPS[op](rate, float(limit))
    value = bench[figure]
    return f"{value:.4g}", OPS[op](value, float(limit))


def main(path, targets):
    try:
        with open(path, encoding="utf-8") as results:
            runs = json.load(results)["benchmarks"]
        benches = {plain_name(b["name"]): b for b in runs if b.get("run_type") != "aggregate"}
        benches.update({plain_name(b["run_name"]): b for b in runs
                        if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median"})
    except (OSError, ValueError, KeyError) as error:
        # The program ended before writing all of its results (a crash): every target missed.
        print(f"{path}: {error}")
        benches = {}
    missed = False
    for target in targets:
        name, figure, op, limit = target.split()
        bench = benches.get(name)
        if bench is None or bench.get("error_occurred"):
            why = bench.get("error_message", "") if bench else "not run"
            print(f"TARGET {name} {figure} {op} {limit}: MISSED ({why})")
            missed = True
            continue
        shown, met = judge(bench, figure, op, limit)
        print(f"TARGET {name} {figure} {shown} {op} {limit} {'met' if met else 'MISSED'}")
        missed = missed or not met
    return 1 if missed else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
