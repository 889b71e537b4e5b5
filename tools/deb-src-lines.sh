#!/usr/bin/env bash
# Prints, as deb822 stanzas, the deb-src lines that match the machine's own binary sources:
# every enabled `deb` entry of the given apt source files (one-line `.list` and deb822
# `.sources` alike) whose suite belongs to the release CODENAME (bookworm, bookworm-updates,
# bookworm-security, ...) becomes the same entry of type deb-src, with the same archive
# address, mirror or proxy and the same options. Entries of other suites (third-party
# archives) are left out: they need not carry sources.
#
#   tools/deb-src-lines.sh CODENAME FILE...
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: tools/deb-src-lines.sh CODENAME [FILE...]" >&2
  exit 2
fi
codename="$1"
shift

# One-line form: deb [opt=value ...] URI SUITE [COMPONENT...]
one_line() {
  awk -v codename="$codename" '
    function field_name(option) {
      if (option == "signed-by") return "Signed-By"
      if (option == "trusted") return "Trusted"
      return option  # deb822 field names are read without regard to case
    }
    /^[ \t]*deb[ \t]/ {
      line = $0
      sub(/^[ \t]*deb[ \t]+/, "", line)
      options = ""
      if (substr(line, 1, 1) == "[") {
        end = index(line, "]")
        if (end == 0) next
        options = substr(line, 2, end - 2)
        line = substr(line, end + 1)
      }
      sub(/#.*/, "", line)
      n = split(line, word, /[ \t]+/)
      first = (word[1] == "") ? 2 : 1
      uri = word[first]; suite = word[first + 1]
      if (uri == "" || suite == "") next
      if (suite != codename && index(suite, codename "-") != 1) next
      components = ""
      for (i = first + 2; i <= n; i++) if (word[i] != "") components = components " " word[i]
      printf "Types: deb-src\nURIs: %s\nSuites: %s\n", uri, suite
      if (components != "") printf "Components:%s\n", components
      count = split(options, option, /[ \t]+/)
      for (i = 1; i <= count; i++) {
        eq = index(option[i], "=")
        if (eq == 0) continue
        name = substr(option[i], 1, eq - 1)
        value = substr(option[i], eq + 1)
        # Architectures, languages and index targets mean nothing for sources.
        if (name ~ /^(arch|lang|target)([+-])?$/) continue
        gsub(/,/, " ", value)
        printf "%s: %s\n", field_name(name), value
      }
      printf "\n"
    }
  ' "$1"
}

# deb822 form: stanzas of fields, a field continued on lines that start with a blank.
stanzas() {
  awk -v codename="$codename" '
    function flush(   i, n, suite, kept, types, deb, enabled) {
      if (count == 0) return
      deb = 0; enabled = 1; kept = ""
      for (i = 1; i <= count; i++) {
        if (key[i] == "types") {
          n = split(value[i], types, /[ \t]+/)
          for (j = 1; j <= n; j++) if (types[j] == "deb") deb = 1
        }
        if (key[i] == "enabled" && tolower(value[i]) ~ /^(no|false|0)$/) enabled = 0
        if (key[i] == "suites") {
          n = split(value[i], suite, /[ \t]+/)
          for (j = 1; j <= n; j++)
            if (suite[j] == codename || index(suite[j], codename "-") == 1)
              kept = kept " " suite[j]
        }
      }
      if (deb && enabled && kept != "") {
        printf "Types: deb-src\n"
        for (i = 1; i <= count; i++) {
          if (key[i] ~ /^(types|enabled|suites|architectures|languages|targets)$/) continue
          printf "%s\n", text[i]
        }
        printf "Suites:%s\n\n", kept
      }
      count = 0
    }
    /^#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ { if (count > 0) text[count] = text[count] "\n" $0; next }
    {
      colon = index($0, ":")
      if (colon == 0) next
      count++
      key[count] = tolower(substr($0, 1, colon - 1))
      value[count] = substr($0, colon + 1)
      sub(/^[ \t]+/, "", value[count]); sub(/[ \t]+$/, "", value[count])
      text[count] = $0
    }
    END { flush() }
  ' "$1"
}

for file in "$@"; do
  [ -f "$file" ] || continue
  case "$file" in
    *.sources) stanzas "$file" ;;
    *) one_line "$file" ;;
  esac
done
