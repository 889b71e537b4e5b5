"""CI runs the README's test command, word for word: the command a newcomer is told to run is
the one that is kept green."""
import os
import sys

root = sys.argv[1]


def readme_command(title):
    """The first indented line after the paragraph that starts with `title`."""
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        lines = f.read().splitlines()
    starts = [i for i, line in enumerate(lines) if line.startswith(title)]
    if not starts:
        sys.exit(f"README.md has no paragraph starting with {title!r}")
    for line in lines[starts[0] + 1:]:
        if line.startswith("    ") and line.strip():
            return line.strip()
    sys.exit(f"README.md: no command follows {title!r}")


def ci_command():
    with open(os.path.join(root, ".ci", "run"), encoding="utf-8") as f:
        commands = [line.strip() for line in f
                    if line.strip() and not line.lstrip().startswith("#")
                    and not line.startswith(("set ", "cd "))]
    if len(commands) != 1:
        sys.exit(f".ci/run should run one command, the README's test command; it runs {commands}")
    return commands[0]


readme, ci = readme_command("Test"), ci_command()
if readme != ci:
    sys.exit(f"the README's test command and .ci/run differ:\n  README: {readme}\n  CI:     {ci}")
print("CI runs the README's test command:", ci)
