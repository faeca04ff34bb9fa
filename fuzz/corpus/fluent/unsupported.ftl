# comment
-term = t
msg = {$var}
