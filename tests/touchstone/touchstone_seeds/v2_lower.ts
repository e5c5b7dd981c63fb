[Version] 2.0
# MHz S DB
[Number of Ports] 2
[Two-Port Data Order] 21_12
[Number of Frequencies] 5
[Matrix Format] Lower
[Network Data]
1 -20 10 -1 5 -21 11
2 -20 10 -1 5 -21 11
3 -20 10 -1 5 -21 11
4.5 -20 10 -1 5 -21 11
5 -20 10 -1 5 -21 11
[End]
