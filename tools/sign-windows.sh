#!/usr/bin/env bash
# Signs a Windows program in place with Authenticode (osslsigncode), when a
# certificate is given in the environment; does nothing otherwise.
#   UPDATER_SIGN_PKCS12     the PKCS#12 file holding the certificate and its key
#   UPDATER_SIGN_PASSWORD   its password (may be empty)
#   UPDATER_SIGN_TIMESTAMP  optional: a time-stamping server's URL, so the
#                           signature outlives the certificate
# The password reaches osslsigncode through a pipe (-readpass), never on a
# command line that other users could read in the process list.
set -euo pipefail
exe=${1:?usage: sign-windows.sh PROGRAM.exe}
if [ -z "${UPDATER_SIGN_PKCS12:-}" ]; then
  echo "$exe is not signed (UPDATER_SIGN_PKCS12 is not set)"
  exit 0
fi
[ -r "$UPDATER_SIGN_PKCS12" ] || { echo "sign-windows.sh: cannot read $UPDATER_SIGN_PKCS12" >&2; exit 1; }
timestamp=()
[ -n "${UPDATER_SIGN_TIMESTAMP:-}" ] && timestamp=(-ts "$UPDATER_SIGN_TIMESTAMP")
signed="$exe.signed"
rm -f "$signed"
trap 'rm -f "$signed"' EXIT
osslsigncode sign -pkcs12 "$UPDATER_SIGN_PKCS12" -readpass <(printf '%s' "${UPDATER_SIGN_PASSWORD:-}") \
    -h sha256 -n "Stadiora update" "${timestamp[@]}" -in "$exe" -out "$signed" >/dev/null
mv -f "$signed" "$exe"
trap - EXIT
echo "$exe is signed"
