#!/bin/sh
# Makes the test certificates and signing key for the update tests into folder $1:
#   ca.pem               a test certificate authority the tests hand to the check
#   server.pem/key       a certificate for 127.0.0.1 signed by that authority
#   stranger.pem/key     a certificate for 127.0.0.1 that no trusted authority signed
#   sign.pem             an Ed25519 key that signs test update texts (never shipped)
set -eu
out=$1
mkdir -p "$out"
cd "$out"
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Zandoval Test CA" \
  -keyout ca.key -out ca.pem 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' > server.ext
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout server.key -out server.csr 2>/dev/null
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 3650 \
  -extfile server.ext -out server.pem 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=127.0.0.1" \
  -addext "subjectAltName=IP:127.0.0.1" -keyout stranger.key -out stranger.pem 2>/dev/null
openssl genpkey -algorithm ed25519 -out sign.pem 2>/dev/null
rm -f server.csr server.ext ca.srl
