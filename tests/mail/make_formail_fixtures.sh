#!/bin/sh
# Makes fixtures/same/: the same four mails as a folder of .eml files (eml/, copies
# of other fixtures), as an mbox joined by formail (joined.mbox), and as a Maildir
# split from that mbox by formail (maildir/, the last mail seen, in cur/, the
# others not yet, in new/; each without the blank line that parted it from the
# next). Run it from anywhere: sh tests/mail/make_formail_fixtures.sh
set -eu
cd "$(dirname "$0")/fixtures"
rm -rf same
mkdir -p same/eml same/maildir/cur same/maildir/new same/maildir/tmp
cp gmail_mixed.eml same/eml/1.eml
cp python_email.eml same/eml/2.eml
cp thunderbird_forward.eml same/eml/3.eml
cp apple_flowed_delsp.eml same/eml/4.eml
for mail in same/eml/*.eml; do
    formail <"$mail"
done >same/joined.mbox
# shellcheck disable=SC2016 # FILENO is formail's, for the shell it starts
formail -s sh -c 'n=$((FILENO + 0)); dir=new; flags=; [ $n = 3 ] && dir=cur flags=":2,S"
    formail -I "From " | sed "\${/^\$/d}" >"same/maildir/$dir/179887680$n.M${n}P1.example.org$flags"' \
    <same/joined.mbox
touch same/maildir/tmp/.keep
