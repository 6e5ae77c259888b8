# What the package checks share: a scratch folder, failures counted and told, and the installed
# tool run against a virtual keyboard that the installed orvantix-vkbd serves.

scratch=$(mktemp -d)
failures=0
keyboard=

finish() {
  if [ -n "$keyboard" ]; then
    kill "$keyboard" 2>/dev/null || true
    wait "$keyboard" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap finish EXIT

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The end of a check: its verdict, and the exit status ctest reads.
verdict() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks hold"
}

# Runs `bin/orvantix-cli --version` and `info` from the folder BIN against a virtual keyboard that
# BIN/orvantix-vkbd serves, in a user tree of the check's own: the programs find their library and
# language file from where they lie.
check_programs_run() {
  local bin=$1 version=$2 where=$3
  local home=$scratch/user
  mkdir -p "$home/vkbd" "$home/data" "$home/config" "$home/run"
  chmod 700 "$home/run" "$home/vkbd"
  local -a env=(env ORVANTIX_VKBD_DIR="$home/vkbd" XDG_DATA_HOME="$home/data"
    XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run")

  local program
  for program in orvantix orvantix-cli orvantix-vkbd; do
    local said
    said=$("$bin/$program" --version 2>&1) || fail "$where: $program --version failed: $said"
    [ "$said" = "$program $version" ] || fail "$where: $program --version said \"$said\""
  done

  "${env[@]}" "$bin/orvantix-vkbd" --dir "$home/vkbd" --name kb --no-stdin \
    >"$scratch/vkbd.log" 2>&1 &
  keyboard=$!
  local tries
  for tries in $(seq 100); do
    [ -S "$home/vkbd/kb.sock" ] && break
    sleep 0.1
  done
  if [ ! -S "$home/vkbd/kb.sock" ]; then
    fail "$where: orvantix-vkbd made no socket: $(cat "$scratch/vkbd.log")"
    return
  fi
  local info
  if info=$("${env[@]}" "$bin/orvantix-cli" info 2>&1); then
    case $info in
      *"firmware: 0x"*"active profile: "*) ;;
      *) fail "$where: orvantix-cli info said: $info" ;;
    esac
  else
    fail "$where: orvantix-cli info failed: $info"
  fi
  kill "$keyboard" 2>/dev/null || true
  wait "$keyboard" 2>/dev/null || true
  keyboard=
}

# Exec= of a desktop entry, with the arguments.
desktop_exec() {
  sed -n 's/^Exec=//p' "$1"
}
