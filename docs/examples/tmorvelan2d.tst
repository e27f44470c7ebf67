# terminal state of vrb 
# current_time = 1800 
# 
# run 2ae1b60e3ac8be07 at 1800
VirtualRiverBasin vrb 0 
1800
{
Morvelan2d morvelan2d 0
1800 basin.ist.tst

}
# run 2ae1b60e3ac8be07 at 1800
