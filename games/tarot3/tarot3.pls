@# Tarot for three seats, one source for every language: @{name} stands for the text of that
@# name in texts_<lang>.txt, which include tarot's; three_seats.pli names the containers, and
@# tarot's seat_texts.pli, table_rules.pli and computer_play.pli hold what the programs do at
@# any number of seats, its strength_bidding.pli the bidding over the hand strength given here.
# Tarot for three players: 78 cards, 24 to each player four at a time and a chien of six,
# the Excuse, bidding, chien and discard, trick play with its obligations, petit au bout,
# handfuls of 13, 15 and 18 trumps, scores per player.
# Seats in the order of play, to the right: 0 South, 1 East (on South's right, towards -x),
# 2 West. Containers: 0 deck, 1 to 3 hands of seats 0 to 2, 4 chien, 5 cards shown to every
# seat (the chien, a handful, the hand of a petit sec), 6 trick with the last card played
# first, 7 taker tricks, 8 defence tricks, 9 discard or chien set aside, 10 unused (the hidden
# partner's tricks at five).
# Groups: 1 spades, 2 hearts, 3 diamonds, 4 clubs with values 1 to 10 then
# 11 jack, 12 knight, 13 queen, 14 king, 5 trumps 1 to 21, 6 the Excuse.
# Card points are kept in half points: 182 in a deal.
programInit
{
void OPEN()
{
AddContainer(3,-1,200,0,-175,0,180,0,0);
AddContainer(1,0,200,40,-500,-40,180,0,1);
AddContainer(1,1,-100,0,-175,0,270,0,1);
AddContainer(1,2,500,0,-175,0,90,0,1);
AddContainer(4,-1,260,0,-275,0,180,0,0);
# The cards shown to every seat lie across the far side of the table, where no seat sits, in
# lines of nine about its middle: a triple handful (eighteen cards) or a petit sec's hand
# (twenty-four) leaves the hands, the trick, the plates and the texts in view.
AddContainer(4,-1,255,0,50,0,180,0,1);
AddContainer(2,-1,200,0,-175,0,180,0,1);
AddContainer(3,-1,400,0,-325,0,180,0,0);
AddContainer(3,-1,0,0,-25,0,180,0,0);
AddContainer(3,-1,0,0,-325,0,180,0,0);
AddContainer(3,-1,0,0,-25,0,180,0,0);
AddTeam("@{seat.south}");
AddTeam("@{seat.east}");
AddTeam("@{seat.west}");
AddPlayer(0,"@{seat.south}",200,318,-548,200,0,-230,0,1);
AddPlayer(1,"@{seat.east}",-173,318,-175,145,0,-175,270,2);
AddPlayer(2,"@{seat.west}",573,318,-175,255,0,-175,90,3);
@include "../tarot/deck_and_boxes.pli"
}
void LOOP()
{
}
}
programAction
{
# Phases: 2 bidding, 7 the king's call at five, 5 discard, 6 the taker's slam announcement,
# 1 trick play, 8 a deal cancelled for a petit sec, 9 waiting for the score box.
# Action modes: 2 bidding, 1 play with hints, 10 clicks ignored.
# variable1 tells the computer player what to choose: 5 a discard, 1 a card, 6 the slam.
@include "three_seats.pli"
@include "../tarot/seat_texts.pli"
@include "../tarot/table_rules.pli"
}
programAI
{
# Modes: 2 a bid in variable5, 1 with variable1 5 a card to discard (with the last one the
# slam in variable5, 1 announced, 0 not), with variable1 1 a card to play and in variable2 1 when
# a handful is to stay hidden, or 2 with the answer in variable5 (1 shown), 10 with variable1 6
# the slam in variable5. A program that leaves the slam's variable5 alone leaves the slam to the
# table's rule. In mode 1 the other variables stay untouched, since hint runs copy them back. At five atout is the
# called card (the king of suit atout, from 5 up the queen of suit atout-4) and playValue its
# holder plus one once it has fallen.
@include "three_seats.pli"
# Hand strength for the bid at three, where each hand holds 24 cards and the taker meets two
# defenders only: 2 a trump, 8 an oudler (the 21 and the petit as trumps and 6 more), 3 a
# king, 1 a queen.
int handStrength(int h)
{
int g;
int p;
p=2*getNbCardGroup(h,5)+8*getNbCardGroup(h,6)+6*findCard(h,5,21)+6*findCard(h,5,1);
for (g=1;g<5;g++) p=p+3*findCard(h,g,14)+findCard(h,g,13);
return p;
}
# The strengths of a prise, a garde, a garde sans and a garde contre. Over seeded deals at a table
# of these computers a prise from 27 leaves about one deal in eight thrown in; the computer takers
# make most gardes from 30 and nearly every garde sans from 38 and garde contre from 44 (a garde
# doubles the deal's value, a garde sans multiplies it by four, a garde contre by six), so each
# waits no longer than that.
int bidTab[4]={27,30,38,44};
# A hand of 25 or 26 with a seat still to speak after it takes a petite when its search sees it
# end better than a pass: over 1,000 seeded deals at a table of these computers, played by their
# rules, 9.0 % of the deals thrown in instead of 10.0 % (7.1 % instead of 8.1 % on 1,000 others)
# for as many contracts made (72.1 % against 72.1 %, 72.4 % against 72.6 %).
int petiteFrom=25;
int petiteMargin=0;
@include "../tarot/strength_bidding.pli"
@include "../tarot/computer_play.pli"
}
