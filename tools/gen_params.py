#!/usr/bin/env python3
"""Writes src/boundary/params.hpp: the parameter lists of the builders' definitions."""
import pathlib

N = 64
lines = ["// Parameter lists of n ShortString arguments for the record builders' definitions.",
         "// Made by tools/gen_params.py; do not edit by hand.", "#pragma once", ""]
for n in range(N + 1):
    lines.append(f"#define ESC_PARAMS_{n} " + (", ".join(f"const ShortString* a{i}" for i in range(1, n + 1)) if n else "void"))
    lines.append(f"#define ESC_ARGS_{n} " + ", ".join(f"a{i}" for i in range(1, n + 1)))
    lines.append(f"#define ESC_OUT_PARAMS_{n}(out_type) out_type out" + "".join(f", const ShortString* a{i}" for i in range(1, n + 1)))
root = pathlib.Path(__file__).resolve().parent.parent
(root / "src/boundary/params.hpp").write_text("\n".join(lines) + "\n")
