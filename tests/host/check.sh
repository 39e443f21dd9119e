# Sourced by the shell tests in this folder: `check DESCRIPTION COMMAND...` runs the command,
# prints "ok: DESCRIPTION" or "FAILED: DESCRIPTION" and counts the failures in $failures.
failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

# target_program PATH: a command that runs the target program PATH. In a cross build ctest sets
# VELMORA_EMULATOR (the emulator command, shell-quoted) and this writes a small wrapper into the
# current folder that runs PATH through it, so `"$VELMORA" args`, `bash -c "'$VELMORA' args"` and
# background runs all work unchanged; natively it prints PATH as it is.
target_program() {
  if [ -z "${VELMORA_EMULATOR:-}" ]; then
    echo "$1"
    return
  fi
  local wrapper
  wrapper="$PWD/$(basename "$1").emulated"
  printf '#!/bin/bash\nexec %s %q "$@"\n' "$VELMORA_EMULATOR" "$(realpath "$1")" >"$wrapper"
  chmod +x "$wrapper"
  echo "$wrapper"
}
