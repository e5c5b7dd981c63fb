M[Version] 2.0
# MHz S RI R 50
[Number of Ports] 2
[Two-Port Data Order] 12_21
[Number of Frequencies] 5
[Number of Noise Frequencies] 1
[Reference] 50
50
[Matrix Format] Full
[Begin Information]
[End Information]
[Network Data]
1 0.11 -0.2 0.88 0.04 0.9 0.05 0.12 -0.19
2 0.1 -0.21 0.9 0.05 0.91 0.06 0.11 -0.2
3 0.09 -0.22 0.91 0.06 0.92 0.07 0.1 -0.21
4.5 0.08 -0.23 0.92 0.07 0.93 0.08 0.09 -0.22
5 0.07 -0.24 0.93 0.08 0.94 0.09 0.08 -0.23
[Noise Data]
1 1.5 0.3 45 0.2
[End]
