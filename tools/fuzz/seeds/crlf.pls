start 9 e
wait 1
print "unclosed
