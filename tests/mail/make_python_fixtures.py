#!/usr/bin/env python3
"""Writes the fixtures that Python's own mail package makes (email.message and
its default policy, as a script that mails a form would): python_email.eml, a
text and a form attached under a name beyond ASCII, and python_alternative.eml,
a form pasted as plain text beside an HTML copy. python3
tests/mail/make_python_fixtures.py, from anywhere."""
from email.message import EmailMessage
from email.utils import format_datetime, make_msgid
from datetime import datetime, timezone
from pathlib import Path

root = Path(__file__).resolve().parents[2]
out = root / "tests/mail/fixtures"
forms = root / "examples/forms"

mail = EmailMessage()
mail["From"] = "Åsa Berg <asa@example.org>"
mail["To"] = "Coordinator <coordinator@example.org>"
mail["Subject"] = "Bewertungsbogen der Jurorin Åsa Berg für den Wettbewerb, zweite und letzte Fassung"
mail["Date"] = format_datetime(datetime(2027, 1, 2, 8, 0, 0, tzinfo=timezone.utc))
mail["Message-ID"] = "<python-0001@example.org>"
mail.set_content("Hej!\n\nHär är mitt formulär.\n")
mail.add_attachment((forms / "20001.FRM").read_bytes(), maintype="text", subtype="plain",
                    filename="Åsa Berg 20001.FRM")
mail.set_boundary("===============python-0001==")
(out / "python_email.eml").write_bytes(bytes(mail))

form = (forms / "30001.FRM").read_text()
mail = EmailMessage()
mail["From"] = "Cy Berg <cy@example.org>"
mail["To"] = "coordinator@example.org"
mail["Subject"] = "Form"
mail["Date"] = format_datetime(datetime(2027, 1, 2, 8, 30, 0, tzinfo=timezone.utc))
mail["Message-ID"] = "<python-0002@example.org>"
mail.set_content(form)
mail.add_alternative("<html><body><pre>" + form.replace("&", "&amp;").replace("<", "&lt;")
                     + "</pre></body></html>\n", subtype="html")
mail.set_boundary("===============python-0002==")
(out / "python_alternative.eml").write_bytes(bytes(mail))
