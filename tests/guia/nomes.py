#!/usr/bin/env python3
"""Keeps the guide (docs/guia/*.md, and the LEIA-ME.txt of the Windows archive) true to the program it describes.

    nomes.py --programa build/default/escriturador --fonte .

Fails, naming the page and the line, when the guide names:
- a command of `escriturador` (`escriturador NAME`, in code) that `escriturador ajuda`
  does not know;
- an option (`--name` in code, or any option on a line of code that runs
  `escriturador`) that `escriturador ajuda` does not list;
- a rule id (a code span such as `R54-50`, or `[R54-50]` / `[R54-50 aviso]` in a
  program's output) that `escriturador validar --regras` does not print, or a repair id
  of `escriturador corrigir` (`90-TOTAL`, `[90-TOTAL, regra R90-TOTAL]`) that is not in
  its table of repairs (src/repair/fixes.cpp);
- a file of the project it links to that does not exist.
And when the guide leaves out a command or an option of the usage lines of `ajuda`, or a
view of the web page (a tab of web/index.html, written in bold as the page shows it).
"""
import argparse
import os
import re
import subprocess
import sys

# Code spans in capitals that are words of the domain or placeholders, not rule ids.
NOT_RULES = {"ISENTO", "PREFIX", "REGRA", "ARQUIVO", "ENTRADA", "SAIDA", "REGISTRO", "UTF-8"}
RULE_SPAN = re.compile(r"^(?=[0-9-]*[A-Z])[0-9A-Z][A-Z0-9]*(?:-[A-Z0-9]+)*$")
BRACKETED = re.compile(r"\[([A-Z][A-Z0-9]*(?:-[A-Z0-9]+)*)(?: aviso)?\]")
# corrigir's "[REPAIR, regra RULE]".
REPAIRED = re.compile(r"\[([0-9A-Z][0-9A-Z-]*), regra ([A-Z][A-Z0-9-]*)\]")
# The repairs of corrigir: the ids of the table of fixes.
FIXES = re.compile(r'^\s*\{"([0-9A-Z][0-9A-Z-]*)", "[A-Z][A-Z0-9-]*",', re.MULTILINE)
OPTION = re.compile(r"(?<![\w/\\.-])(--?[a-z][a-z0-9]*(?:-[a-z0-9]+)*)")
# The program run: at the start of the code (after a prompt or a folder) or after a
# shell's "do", ";", "&&" or "|".
RUNS = re.compile(r"(?:^\s*(?:\$ )?|\bdo |; |&& |\| )(?:[\w.:-]*[\\/])*escriturador(?:\.exe)?[ \t]+(.*)")
COMMAND = re.compile(r"^([a-z]+)(?:\s|$)")
SPAN = re.compile(r"`([^`\n]+)`")
LINK = re.compile(r"\]\(([^)\s]+)\)")


def program_text(program, *args):
    run = subprocess.run([program, *args], capture_output=True, text=True)
    if run.returncode != 0:
        raise SystemExit(f"{program} {' '.join(args)} failed: {run.stderr}")
    return run.stdout


def code_of(text, problems, where):
    """(line number, code) of each line of a fenced block and of each inline span."""
    fenced = False
    for number, line in enumerate(text.split("\n"), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if fenced:
            yield number, line, True
        else:
            if line.count("`") % 2:
                problems.append(f"{where(number)}: a code span goes on to the next line; keep it on one")
            for span in SPAN.findall(line):
                yield number, span, False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--programa", required=True)
    parser.add_argument("--fonte", required=True)
    args = parser.parse_args()
    source = os.path.abspath(args.fonte)
    guide = os.path.join(source, "docs", "guia")

    ajuda = program_text(args.programa, "ajuda")
    commands = set(re.findall(r"\bescriturador ([a-z]+)", ajuda)) | set(
        re.findall(r"também ([a-z]+)", ajuda))
    options = set(OPTION.findall(ajuda))
    usage = ajuda.split("\n\n", 1)[0]
    usage_commands = set(re.findall(r"\bescriturador ([a-z]+)", usage))
    usage_options = set(OPTION.findall(usage))
    rules = {line.split("\t", 1)[0] for line in program_text(args.programa, "validar", "--regras").splitlines()}
    fixes = os.path.join(source, "src", "repair", "fixes.cpp")
    repairs = set()
    if os.path.exists(fixes):
        text = open(fixes, encoding="utf-8").read()
        table = text[text.index("kFixes[]"):]
        repairs = set(FIXES.findall(table[:table.index("\n};")]))
    with open(os.path.join(source, "web", "index.html"), encoding="utf-8") as f:
        tabs = re.findall(r'<button[^>]*\bdata-aba="[^"]*"[^>]*>([^<]+)</button>', f.read())

    problems = []
    said_commands, said_options, text_of_all = set(), set(), ""
    for page in sorted(os.listdir(guide)):
        if not page.endswith((".md", ".txt")):
            continue
        path = os.path.join(guide, page)
        text = open(path, encoding="utf-8").read()
        text_of_all += text
        where = lambda n: f"docs/guia/{page}:{n}"
        # A plain-text page (the Windows archive's LEIA-ME) is read as code throughout.
        code = code_of(text, problems, where) if page.endswith(".md") else (
            (n, line, True) for n, line in enumerate(text.split("\n"), 1))
        for number, code, fenced in code:
            for run in RUNS.findall(code):
                words = run.split()
                if words and COMMAND.match(words[0]) and not words[0].isupper():
                    said_commands.add(words[0])
                    if words[0] not in commands:
                        problems.append(f"{where(number)}: escriturador has no command {words[0]}")
                for option in OPTION.findall(run):
                    said_options.add(option)
                    if option not in options:
                        problems.append(f"{where(number)}: escriturador has no option {option}")
            if not fenced and code.startswith("--"):
                option = OPTION.match(code)
                if option:
                    said_options.add(option.group(1))
                    if option.group(1) not in options:
                        problems.append(f"{where(number)}: escriturador has no option {option.group(1)}")
            ids = BRACKETED.findall(code)
            for repair, rule in REPAIRED.findall(code):
                ids.append(rule)
                if repair not in repairs:
                    problems.append(f"{where(number)}: corrigir has no repair {repair}")
            if not fenced and RULE_SPAN.match(code) and len(code) >= 3:
                if code not in rules and code not in repairs and code not in NOT_RULES:
                    problems.append(f"{where(number)}: {code} is neither a rule of validar nor a repair of corrigir")
            for rule in ids:
                if rule not in rules and rule not in NOT_RULES:
                    problems.append(f"{where(number)}: validar has no rule {rule}")
        for number, line in enumerate(text.split("\n"), 1):
            for target in LINK.findall(line):
                if re.match(r"^[a-z]+:", target) or target.startswith("#"):
                    continue
                file = os.path.normpath(os.path.join(guide, target.split("#", 1)[0]))
                if not os.path.exists(file):
                    problems.append(f"{where(number)}: the link {target} leads to no file")

    for command in sorted(usage_commands - said_commands):
        problems.append(f"docs/guia: the guide does not show the command escriturador {command}")
    for option in sorted(usage_options - said_options):
        problems.append(f"docs/guia: the guide does not show the option {option}")
    for tab in tabs:
        if f"**{tab}**" not in text_of_all:
            problems.append(f"docs/guia: the guide does not show the page's view **{tab}**")

    for p in problems:
        print(p)
    print(f"guia: {len(rules)} rules, {len(repairs)} repairs, {len(commands)} commands, {len(options)} options known; "
          f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
