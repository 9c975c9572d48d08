# Shared by the scripts that run updater.exe under Wine without a window: the
# prefix tools/test-windows.sh makes and serves in the build folder (its
# first boot, when a script runs alone, takes about 20 s), and the install
# fixture of tools/install_fixture.bash packed by updater.exe itself. Source
# it after setting exe (updater.exe) and build (the Windows build folder) and
# sourcing install_fixture.bash; the script defines fail.

export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix}
export WINEDLLOVERRIDES="mscoree,mshtml="  # no prompts for the .NET and HTML add-ons
export WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY WINEARCH

# One server for the whole script; it ends 10 s after its last program when
# this script started it (a server already running stays as it is).
start_wine_prefix() {
  wineserver -p10 </dev/null >/dev/null 2>&1 || true
  timeout 120 wineboot </dev/null >/dev/null 2>&1 || fail "the Wine prefix did not start"
}

# make_exe_fixture ROOT: the fixture under ROOT, its package packed by
# updater.exe, which is then copied into the working folder.
run_exe() { timeout 60 wine "$exe" "$@"; }
make_exe_fixture() {
  local updater=run_exe
  make_fixture "$1" 4 >"$1/fixture.log" 2>&1 || fail "could not prepare the files: $(cat "$1/fixture.log")"
  cp "$exe" "$work/"
}
