@# Belote's rules script, one source for every language: @{name} stands for the text of that
@# name in texts_<lang>.txt, and trick_rules.pli holds the helpers both programs share.
# Belote: 4 seats in 2 teams (seats 0 and 2 against 1 and 3), 32 cards. Seats in the order of
# play, to the right: 0 South, 1 East (on South's right), 2 North, 3 West; the dealer's right
# neighbour is dealt first, speaks first and leads.
# Containers: 0 deck, 1 to 4 the hands of seats 0 to 3, 5 the trick, 6 and 7 the
# trick piles of teams 0 and 1, 8 the turned card. Groups 1 to 4: spades, hearts,
# diamonds, clubs; values 1 to 8: 7, 8, 9, 10, jack, queen, king, ace.
# Modes: 11 the game's length, 2 first bidding round, 3 second round, 5 the announcement
# boxes, 1 play, 10 waiting for the score box.
# South's hand stands tilted towards the eye of the seat's camera, which looks down at 45
# degrees, so that a player reads its indices at every screen size. Each team's tricks lie at
# the right hand of its first player, beside his plate: North-South's at South's, East-West's at
# East's.
programInit
{
void OPEN()
{
AddContainer(3,-1,200,0,-175,0,180,0,0);
AddContainer(1,0,200,40,-500,-40,180,0,1);
AddContainer(1,1,-100,0,-175,0,270,0,1);
AddContainer(1,2,200,0,75,0,0,0,1);
AddContainer(1,3,500,0,-175,0,90,0,1);
AddContainer(2,-1,200,0,-175,0,180,0,1);
AddContainer(3,0,20,0,-470,0,90,0,0);
AddContainer(3,1,-135,0,-295,0,0,0,0);
# The turned card lies on the table's near left, left of South's five cards (raised ones too) and
# below the trick's West card, clear of the trick, the plates and both piles of tricks.
AddContainer(4,-1,330,0,-330,0,180,0,1);
AddTeam("@{team.north_south}");
AddTeam("@{team.east_west}");
AddPlayer(0,"@{seat.south}",200,318,-548,200,0,-230,0,1);
AddPlayer(1,"@{seat.east}",-173,318,-175,145,0,-175,270,2);
AddPlayer(0,"@{seat.north}",200,318,198,200,0,-120,180,3);
AddPlayer(1,"@{seat.west}",573,318,-175,255,0,-175,90,4);
SetCardSize(55,85);
InitCard(0,"7s",0,1,1);
InitCard(0,"8s",0,1,2);
InitCard(0,"9s",0,1,3);
InitCard(0,"10s",0,1,4);
InitCard(0,"js",0,1,5);
InitCard(0,"qs",0,1,6);
InitCard(0,"ks",0,1,7);
InitCard(0,"as",0,1,8);
InitCard(0,"7h",0,2,1);
InitCard(0,"8h",0,2,2);
InitCard(0,"9h",0,2,3);
InitCard(0,"10h",0,2,4);
InitCard(0,"jh",0,2,5);
InitCard(0,"qh",0,2,6);
InitCard(0,"kh",0,2,7);
InitCard(0,"ah",0,2,8);
InitCard(0,"7d",0,3,1);
InitCard(0,"8d",0,3,2);
InitCard(0,"9d",0,3,3);
InitCard(0,"10d",0,3,4);
InitCard(0,"jd",0,3,5);
InitCard(0,"qd",0,3,6);
InitCard(0,"kd",0,3,7);
InitCard(0,"ad",0,3,8);
InitCard(0,"7c",0,4,1);
InitCard(0,"8c",0,4,2);
InitCard(0,"9c",0,4,3);
InitCard(0,"10c",0,4,4);
InitCard(0,"jc",0,4,5);
InitCard(0,"qc",0,4,6);
InitCard(0,"kc",0,4,7);
InitCard(0,"ac",0,4,8);
CreateDialogBox(1,"@{round1.title}");
AddDialogBoxText(1,"@{round1.question}");
AddDialogBoxOption(1,"@{round1.take}");
AddDialogBoxOption(1,"@{bid.pass}");
CreateDialogBox(2,"@{round2.title}");
AddDialogBoxText(2,"@{round2.question}");
AddDialogBoxOption(2,"@{round2.spades}");
AddDialogBoxOption(2,"@{round2.hearts}");
AddDialogBoxOption(2,"@{round2.diamonds}");
AddDialogBoxOption(2,"@{round2.clubs}");
AddDialogBoxOption(2,"@{bid.pass}");
CreateDialogBox(3,"@{length.title}");
AddDialogBoxText(3,"@{length.question}");
AddDialogBoxOption(3,"@{length.1000}");
AddDialogBoxOption(3,"@{length.500}");
}
void LOOP()
{
}
}
programAction
{
int dealer=3;
int taker=0;
int trump=0;
int turned=0;
int phase=0;
int passes=0;
int trickNo=0;
int nIn=0;
int leadGroup=0;
int bestSeat=0;
int bestGroup=0;
int bestStr=0;
int handLead=0;
int handTrump=0;
int handOver=0;
int freePlay=1;
int undertrump=1;
int trickPts=0;
# The team that took the last trick and its ten.
int derTeam=0;
int started=0;
int beloteTeam=2;
int beloteSeat=4;
int beloteShown=0;
int refusalShown=0;
# The game's lengths that box 3 offers, the usual one first.
int gameLengths[2]={1000,500};
int lengthChoices=2;
int pts[2]={0,0};
int tricksOf[2]={0,0};
int ann[2]={0,0};
int comboSeat[24]={0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0};
int comboPts[24]={0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0};
int comboType[24]={0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0};
int comboCode[24]={0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0};
int combos=0;
int boxesShown=0;
int bestKey=0;
int bestTeam=2;
int trumpRank[9]={0,1,2,7,5,8,3,4,6};
int plainRank[9]={0,1,2,3,7,4,5,6,8};
int trumpPts[9]={0,0,0,14,10,20,3,4,11};
int plainPts[9]={0,0,0,0,10,2,3,4,11};
int carreVal[6]={5,3,8,4,7,6};
int carrePts[6]={200,150,100,100,100,100};
int carreHeight[6]={6,5,4,3,2,1};

@include "trick_rules.pli"

void showDealer()
{
int s;
s=dealer;
if (s==0)
{
createText(1,20,20,"@{deals.south}");
}
if (s==1)
{
createText(1,20,20,"@{deals.east}");
}
if (s==2)
{
createText(1,20,20,"@{deals.north}");
}
if (s==3)
{
createText(1,20,20,"@{deals.west}");
}
createText(6,20,50," ");
}
void showPass(int s)
{
if (s==0)
{
setText(1,"@{passes.south}");
}
if (s==1)
{
setText(1,"@{passes.east}");
}
if (s==2)
{
setText(1,"@{passes.north}");
}
if (s==3)
{
setText(1,"@{passes.west}");
}
}
void showBelote(int s, int second)
{
if (second==0)
{
if (s==0)
{
createText(2,20,40,"@{belote.south}");
}
if (s==1)
{
createText(2,20,40,"@{belote.east}");
}
if (s==2)
{
createText(2,20,40,"@{belote.north}");
}
if (s==3)
{
createText(2,20,40,"@{belote.west}");
}
}
if (second==1)
{
if (s==0)
{
setText(2,"@{rebelote.south}");
}
if (s==1)
{
setText(2,"@{rebelote.east}");
}
if (s==2)
{
setText(2,"@{rebelote.north}");
}
if (s==3)
{
setText(2,"@{rebelote.west}");
}
}
}
void showTake(int s, int g)
{
if (s==0)
{
if (g==1)
{
setText(1,"@{takes.south.spades}");
}
if (g==2)
{
setText(1,"@{takes.south.hearts}");
}
if (g==3)
{
setText(1,"@{takes.south.diamonds}");
}
if (g==4)
{
setText(1,"@{takes.south.clubs}");
}
}
if (s==1)
{
if (g==1)
{
setText(1,"@{takes.east.spades}");
}
if (g==2)
{
setText(1,"@{takes.east.hearts}");
}
if (g==3)
{
setText(1,"@{takes.east.diamonds}");
}
if (g==4)
{
setText(1,"@{takes.east.clubs}");
}
}
if (s==2)
{
if (g==1)
{
setText(1,"@{takes.north.spades}");
}
if (g==2)
{
setText(1,"@{takes.north.hearts}");
}
if (g==3)
{
setText(1,"@{takes.north.diamonds}");
}
if (g==4)
{
setText(1,"@{takes.north.clubs}");
}
}
if (s==3)
{
if (g==1)
{
setText(1,"@{takes.west.spades}");
}
if (g==2)
{
setText(1,"@{takes.west.hearts}");
}
if (g==3)
{
setText(1,"@{takes.west.diamonds}");
}
if (g==4)
{
setText(1,"@{takes.west.clubs}");
}
}
}

void OPEN()
{
int c;
if (started==0)
{
initTurn();
initTeamScore(0);
initTeamScore(1);
setMaxScore(gameLengths[0]);
started=1;
mix(0);
askLength();
return;
}
for (c=1;c<9;c++)
{
moveCardFast(c,0,-1,0,0,0);
}
coupe(0);
dealHands();
}
# The deal: the cards from the dealer's right, the first bidder.
void dealHands()
{
int s;
int k;
int vis;
resetPlayerCoupe();
clearText();
showDealer();
for (k=0;k<4;k++)
{
SetDialogBoxItemVisible(2,k,1);
}
s=nextSeat(dealer);
for (k=0;k<4;k++)
{
vis=0;
if (s==0)
{
vis=1;
}
deal(0,3,s+1,1,1,vis,s+1);
s=nextSeat(s);
}
for (k=0;k<4;k++)
{
vis=0;
if (s==0)
{
vis=1;
}
deal(0,2,s+1,1,1,vis,s+1);
s=nextSeat(s);
}
moveCard(0,-1,-1,8,0,1);
turned=getCardGroup(8,0);
trump=turned;
taker=0;
phase=2;
passes=0;
trickNo=0;
nIn=0;
trickPts=0;
pts[0]=0;
pts[1]=0;
tricksOf[0]=0;
tricksOf[1]=0;
ann[0]=0;
ann[1]=0;
beloteTeam=2;
ruleAction.atout=turned;
ruleAction.player=nextSeat(dealer);
ruleAction.firstPlayer=nextSeat(dealer);
ruleAction.action=2;
}
void LOOP()
{
if (ruleAction.type==0)
{
return;
}
if (phase==1)
{
playStep();
return;
}
if (phase==11)
{
lengthStep();
return;
}
if (phase==2)
{
bidStep();
return;
}
if (phase==3)
{
bidStep();
return;
}
if (phase==5)
{
boxStep();
return;
}
if (phase==9)
{
scoreStep();
}
}
# One bid: the human answers the box of the round, a computer seat through variable5
# (round 1: 1 takes, 2 passes; round 2: the suit 1 to 4, 0 passes).
void bidStep()
{
int seat;
int ans;
int g;
int seen;
seat=ruleAction.player;
ruleAction.accept=0;
ans=0;
if (ruleAction.type==2)
{
ans=ruleAction.variable5;
ruleAction.dialogOn=0;
}
else
{
if (ruleAction.dialogOn!=phase-1)
{
ShowDialogBox(phase-1);
return;
}
if (ruleAction.dialogAnswer<1)
{
ShowDialogBox(phase-1);
return;
}
ruleAction.dialogOn=0;
ans=ruleAction.dialogAnswer;
if (phase==3)
{
seen=0;
ans=0;
for (g=1;g<5;g++)
{
if (g!=turned)
{
seen=seen+1;
if (seen==ruleAction.dialogAnswer)
{
ans=g;
}
}
}
}
}
if (phase==2)
{
if (ans==1)
{
trump=turned;
takeContract(seat);
return;
}
}
if (phase==3)
{
if (ans>=1)
{
if (ans<=4)
{
if (ans!=turned)
{
trump=ans;
takeContract(seat);
return;
}
}
}
}
showPass(seat);
passes=passes+1;
if (passes==4)
{
if (phase==2)
{
phase=3;
passes=0;
ruleAction.action=3;
SetDialogBoxItemVisible(2,turned-1,0);
ruleAction.player=nextSeat(dealer);
ruleAction.accept=0;
ShowDialogBox(2);
return;
}
dealer=nextSeat(dealer);
ruleAction.endGame=1;
return;
}
ruleAction.player=nextSeat(seat);
ruleAction.accept=0;
ShowDialogBox(phase-1);
}
# The taker gets the turned card, the others three cards and the taker two, from the dealer's
# right; then the belote and the announcements, whose boxes seat 0 answers before the play.
void takeContract(int seat)
{
int s;
int k;
int n;
int vis;
taker=seat;
ruleAction.atout=trump;
ruleAction.contrat=taker;
ruleAction.dialogOn=0;
showTake(taker,trump);
vis=0;
if (taker==0)
{
vis=1;
}
moveCardSort(8,0,0,taker+1,vis);
s=nextSeat(dealer);
for (k=0;k<4;k++)
{
vis=0;
if (s==0)
{
vis=1;
}
n=3;
if (s==taker)
{
n=2;
}
deal(0,n,s+1,1,1,vis,s+1);
s=nextSeat(s);
}
findBelote();
announce();
phase=5;
ruleAction.action=5;
ruleAction.player=0;
ruleAction.accept=0;
showNextBox();
}
# The next box for seat 0: the scoring team's announcements, one after the other; after the
# last one the play starts.
void showNextBox()
{
if (showNextAnnouncement()==0)
{
startPlay();
}
}
@include "announcements.pli"
@include "trick_play.pli"
# The score table's breakdown of the deal, each line in the column of the team that scores it, so
# that each column adds up to what the team scored. Made: each team's card points, the ten of the
# last trick, the 90 that make a capot's tricks 252, its announcements and its belote. Dedans:
# the defence's 162 (252 at its capot) and every announcement, each team's belote.
void scoreBreakdown(int t, int d, int bt, int bd, int dedans)
{
int dt;
int dd;
dt=0;
dd=0;
if (derTeam==t) dt=10;
if (derTeam==d) dd=10;
if (dedans==0)
{
addScoreLine("@{scores.line.points}",t,pts[t]-dt);
addScoreLine("@{scores.line.points}",d,pts[d]-dd);
addScoreLine("@{scores.line.der}",derTeam,10);
if (tricksOf[t]==8) addScoreLine("@{scores.line.capot}",t,90);
if (tricksOf[d]==8) addScoreLine("@{scores.line.capot}",d,90);
if (ann[t]+ann[d]>0)
{
addScoreLine("@{scores.line.announcements}",t,ann[t]);
addScoreLine("@{scores.line.announcements}",d,ann[d]);
}
}
else
{
addScoreLine("@{scores.line.deal}",d,162);
if (tricksOf[d]==8) addScoreLine("@{scores.line.capot}",d,90);
if (ann[t]+ann[d]>0) addScoreLine("@{scores.line.announcements}",d,ann[t]+ann[d]);
}
if (bt>0) addScoreLine("@{scores.line.belote}",t,bt);
if (bd>0) addScoreLine("@{scores.line.belote}",d,bd);
}
# The taker's team must make more points than the defence, announcements and belote included,
# a team that takes every trick counting 252 for them (the capot). Made: each team its points,
# announcements and belote (a defence that takes every trick after the taker's announcements
# outweighed 252 scores its 252). Failed (dedans): the taker's team keeps its belote, the defence
# takes 162 (252 at its capot) and every announcement. The score table names the case: made,
# capot, dedans, dedans and capot; after the game's last deal it names the winner.
void scoreDeal()
{
int t;
int d;
int bt;
int bd;
int st;
int sd;
int outcome;
int dedans;
t=getPlayerTeam(taker);
d=1-t;
bt=0;
bd=0;
if (beloteTeam==t)
{
bt=20;
}
if (beloteTeam==d)
{
bd=20;
}
st=pts[t]+bt+ann[t];
sd=pts[d]+bd+ann[d];
if (tricksOf[t]==8)
{
st=252+bt+ann[t];
}
if (tricksOf[d]==8)
{
sd=252+bd+ann[d];
}
outcome=0;
if (st>sd)
{
if (tricksOf[t]==8)
{
outcome=1;
}
}
else
{
st=bt;
sd=162+ann[t]+ann[d]+bd;
outcome=2;
if (tricksOf[d]==8)
{
sd=252+ann[t]+ann[d]+bd;
outcome=3;
}
}
addTeamScore(t,st);
addTeamScore(d,sd);
dedans=0;
if (outcome>=2) dedans=1;
scoreBreakdown(t,d,bt,bd,dedans);
showWinner();
nextTurn();
phase=9;
ruleAction.action=10;
ruleAction.player=0;
ruleAction.accept=0;
# The score table says how the deal was scored.
if (outcome==0)
{
ShowDialogScore(9,"@{scores.title}","@{scores.made}");
}
if (outcome==1)
{
ShowDialogScore(9,"@{scores.title}","@{scores.capot}");
}
if (outcome==2)
{
ShowDialogScore(9,"@{scores.title}","@{scores.dedans}");
}
if (outcome==3)
{
ShowDialogScore(9,"@{scores.title}","@{scores.dedans_capot}");
}
}

}
programAI
{
int me=0;
int hand=1;
int trump=0;
int nIn=0;
int leadGroup=0;
int bestSeat=0;
int bestGroup=0;
int bestStr=0;
int handLead=0;
int handTrump=0;
int handOver=0;
int freePlay=1;
int undertrump=1;
int legal[8]={0,0,0,0,0,0,0,0};
int handGroup[8]={0,0,0,0,0,0,0,0};
int handValue[8]={0,0,0,0,0,0,0,0};
# The search for the card to play: deals drawn at most, and milliseconds, for each card.
int searchSamples=16;
int searchMilliseconds=100;
# The search for a take: deals drawn at most and milliseconds for the whole question, and the
# strengths, from takeStrengths, between which it is asked (outside them the rules alone answer):
# chosen on seeded duplicate deals against the program that took by its rules alone.
int bidSamples=32;
int bidMilliseconds=150;
int bidSearchFrom=5;
int bidSearchTo=12;
int trumpRank[9]={0,1,2,7,5,8,3,4,6};
int plainRank[9]={0,1,2,3,7,4,5,6,8};
int trumpPts[9]={0,0,0,14,10,20,3,4,11};
int plainPts[9]={0,0,0,0,10,2,3,4,11};
int trumpWorth[9]={0,1,1,3,2,4,1,1,2};
# takeStrengths: how good the hand is with each suit as trump.
int takeWorth[5]={0,0,0,0,0};
# The values by rank, lowest first: the inverses of trumpRank and plainRank.
int trumpByRank[9]={0,1,2,6,7,4,8,3,5};
int plainByRank[9]={0,1,2,3,5,6,7,4,8};

@include "trick_rules.pli"


void LOOP()
{
int g;
int s;
int top;
int best;
int ace;
me=ruleAI.player;
hand=me+1;
trump=ruleAI.atout;
ruleAI.result=-1;
if (ruleAI.mode==1)
{
choosePlay();
return;
}
# The turned suit is taken from 8 of takeStrengths with the turned card, another suit named from 9
# (with two more for a turned ace, which the taker gets whatever the suit): from 9 the turned
# suit left a quarter of the deals thrown in, and no more points won.
if (ruleAI.mode==2)
{
ruleAI.variable5=2;
g=getCardValue(8,0);
takeStrengths(hand);
s=takeWorth[trump]+trumpWorth[g];
if (s>=8)
{
ruleAI.variable5=1;
}
searchedTake(s,1,2);
return;
}
if (ruleAI.mode==3)
{
ruleAI.variable5=0;
best=8;
top=0;
takeStrengths(hand);
ace=2*findCard(8,trump,8);
for (g=1;g<5;g++)
{
if (g!=trump)
{
s=takeWorth[g]+ace;
if (s>best)
{
best=s;
ruleAI.variable5=g;
}
if (s>top)
{
top=s;
}
}
}
if (nextSeat(me)==ruleAI.firstPlayer)
{
lastTake();
return;
}
searchedTake(top,0,4);
}
}
# The answer of the box, from first to last, that the search prefers over deals drawn from what
# the seat has seen, each played out by these rules, when the hand's strength is close enough to
# the steps for the deal to judge it; the answer of the rules stands unless another ends clearly
# better.
void searchedTake(int worth, int first, int last)
{
int a;
if (worth<bidSearchFrom)
{
return;
}
if (worth>bidSearchTo)
{
return;
}
a=searchAnswer(bidSamples,bidMilliseconds,7+me*64+ruleAI.mode,first,last);
if (a>=first)
{
if (a<=last)
{
ruleAI.variable5=a;
}
}
}
# The dealer speaks last in the second round, after seven passes: his pass throws the deal in,
# worth nothing to either team, so he names the suit whose drawn deals end best for his team when
# that is more than nothing, whatever the hand's strength; the answer of the rules when no deal
# could be judged.
void lastTake()
{
int a;
int rules;
rules=ruleAI.variable5;
ruleAI.variable5=-1;
a=searchAnswer(bidSamples,bidMilliseconds,7+me*64+ruleAI.mode,0,4);
ruleAI.variable5=rules;
if (a>=0)
{
if (a<=4)
{
ruleAI.variable5=a;
}
}
}
# How good the hand is for taking with each suit g as trump, in takeWorth[g]: its strength (the
# trumps, the aces), one more for each void beside two trumps or more, and for each sequence of
# three and of five, whose announcement counts for the taker. Weights and steps were chosen on
# seeded duplicate deals against the earlier computer (which took on strength alone from 8).
void takeStrengths(int h)
{
int sum;
int s;
int v;
int run;
int k;
int n;
int aces;
int voids;
int runs;
int held[45]={0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0};
int inSuit[5]={0,0,0,0,0};
int worth[5]={0,0,0,0,0};
# One look at each card: the trump worth of each suit's cards, the aces, and what the suits hold.
aces=0;
n=getNbCard(h);
for (k=0;k<n;k++)
{
s=getCardGroup(h,k);
v=getCardValue(h,k);
worth[s]=worth[s]+trumpWorth[v];
if (v==8)
{
aces=aces+1;
}
held[s*9+v]=held[s*9+v]+1;
inSuit[s]=inSuit[s]+1;
}
voids=0;
runs=0;
for (s=1;s<5;s++)
{
if (inSuit[s]==0)
{
voids=voids+1;
}
# A sequence takes three cards of the suit at least.
if (inSuit[s]>=3)
{
run=0;
for (v=1;v<9;v++)
{
run=(run+1)*held[s*9+v];
if (run==3)
{
runs=runs+1;
}
if (run==5)
{
runs=runs+1;
}
}
}
}
# Each ace outside the trumps counts two; a suit of two cards or more is no void.
for (s=1;s<5;s++)
{
sum=worth[s]+2*(aces-held[s*9+8])+runs;
if (inSuit[s]>=2)
{
sum=sum+voids;
}
takeWorth[s]=sum;
}
}
@include "computer_play.pli"

}
