[Version] 2.0
# Hz S RI R 75
[Number of Ports] 1
[Number of Frequencies] 5
[Network Data]
1 0.11 -0.2
2 0.1 -0.21
3 0.09 -0.22
4.5 0.08 -0.23
5 0.07 -0.24
[End]
