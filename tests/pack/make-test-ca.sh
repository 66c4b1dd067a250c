#!/bin/bash
# make-test-ca.sh OUTDIR: a throw-away certificate authority and a code-signing certificate it
# issued, for signing setup.exe in tests. Made at test time, never kept:
#   OUTDIR/ca.pem       the authority's certificate (for osslsigncode verify -CAfile)
#   OUTDIR/signer.pem   the code-signing certificate, OUTDIR/signer.key its key (PEM, encrypted)
#   OUTDIR/signer.p12   both, with the authority's certificate, as PKCS#12
#   OUTDIR/password     the password of signer.key and signer.p12
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 OUTDIR" >&2; exit 2; }
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

openssl rand -hex 16 >"$out/password"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/ca.key" -out "$out/ca.pem" -days 30 \
  -subj "/CN=Tallow Test CA (throw-away)" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  2>/dev/null
openssl req -newkey rsa:2048 -keyout "$out/signer.key" -passout "file:$out/password" \
  -out "$work/signer.csr" -subj "/CN=Tallow Test Signer (throw-away)" 2>/dev/null
cat >"$work/signer.ext" <<'EXT'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=codeSigning
EXT
openssl x509 -req -in "$work/signer.csr" -CA "$out/ca.pem" -CAkey "$work/ca.key" \
  -CAcreateserial -CAserial "$work/ca.srl" -out "$out/signer.pem" -days 30 \
  -extfile "$work/signer.ext" 2>/dev/null
# The same file for both passwords would be read as two lines, one for each.
TALLOW_TEST_CA_PASSWORD=$(cat "$out/password") openssl pkcs12 -export \
  -inkey "$out/signer.key" -passin "file:$out/password" -in "$out/signer.pem" \
  -certfile "$out/ca.pem" -out "$out/signer.p12" -passout env:TALLOW_TEST_CA_PASSWORD
