#!/usr/bin/env bash
# The shared library's dynamic symbol table holds exactly the names of the export list
# (as the build's version script has them), nothing of the core or the C++ run-time.
set -euo pipefail
library=$1 map=$2
diff <(nm -D --defined-only "$library" | awk '{print $3}' | sort) \
     <(grep -E '^[A-Za-z_][A-Za-z0-9_]*;$' "$map" | tr -d ';' | sort)
echo "$(grep -cE '^[A-Za-z_][A-Za-z0-9_]*;$' "$map") exports, exactly the list"
