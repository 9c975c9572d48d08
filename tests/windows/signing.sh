#!/usr/bin/env bash
# The signing hook: a copy of updater.exe signed by tools/sign-windows.sh with
# a throw-away self-signed certificate carries a signature over its own
# digest, made by that certificate; changing one byte breaks it; and without
# a certificate the program is left as it was.
set -uo pipefail
EXE=$1
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
for tool in osslsigncode openssl; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps.sh installs it)"
done
cd "$WORK"
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 \
  -subj "/CN=Updater test signer" -addext "extendedKeyUsage=codeSigning" >/dev/null 2>&1 ||
  fail "no certificate"
openssl pkcs12 -export -inkey key.pem -in cert.pem -out cert.p12 -passout pass:'not on the command line' ||
  fail "no PKCS#12 file"

cp "$EXE" unsigned.exe
UPDATER_SIGN_PKCS12='' bash "$ROOT/tools/sign-windows.sh" unsigned.exe >/dev/null || fail "unset certificate"
cmp -s "$EXE" unsigned.exe || fail "the program changed without a certificate"

cp "$EXE" updater.exe
UPDATER_SIGN_PKCS12=cert.p12 UPDATER_SIGN_PASSWORD='not on the command line' \
  bash "$ROOT/tools/sign-windows.sh" updater.exe >/dev/null || fail "signing failed"
# A self-signed certificate chains to nothing but itself: it is its own CA here.
osslsigncode verify -CAfile cert.pem -in updater.exe >verify.log 2>&1 || { cat verify.log; fail "verify failed"; }
grep -q "Subject: /CN=Updater test signer" verify.log || fail "not signed by the test certificate"
current=$(sed -n 's/^Current message digest *: *//p' verify.log | tr -d ' ')
calculated=$(sed -n 's/^Calculated message digest *: *//p' verify.log | tr -d ' ')
[ -n "$current" ] && [ "$current" = "$calculated" ] || fail "digests differ: $current / $calculated"
grep -q "Message digest algorithm  : SHA256" verify.log || fail "not a SHA-256 signature"

# A wrong password fails and leaves the program unsigned and whole.
cp "$EXE" wrong.exe
UPDATER_SIGN_PKCS12=cert.p12 UPDATER_SIGN_PASSWORD='wrong' \
  bash "$ROOT/tools/sign-windows.sh" wrong.exe >/dev/null 2>&1 && fail "a wrong password signed"
cmp -s "$EXE" wrong.exe || fail "a failed signing changed the program"
[ ! -e wrong.exe.signed ] || fail "a failed signing left its output"

# One byte of the code changed after signing: the digest no longer matches.
cp updater.exe signed.exe
offset=$(($(stat -c %s updater.exe) / 3))
byte=$(od -An -tu1 -j "$offset" -N1 updater.exe | tr -d ' ')
printf "\\$(printf '%03o' $((byte ^ 255)))" | dd of=updater.exe bs=1 seek="$offset" conv=notrunc status=none
cmp -s signed.exe updater.exe && fail "the byte did not change"
osslsigncode verify -CAfile cert.pem -in updater.exe >tampered.log 2>&1 && fail "a changed program still verifies"
echo PASS
